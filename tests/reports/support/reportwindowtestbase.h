#pragma once

// The set-up every report-window test shares: each test on both databases, the windows registered once,
// the templates as shipped (reports/ of the program folder), and the real procedures back in place
// before and after each test, whatever stand-ins (recordCalls) the test put under their names.

#include "platform/data/database.h"
#include "reports/support/reportwindowtest.h"
#include "support/testdatabase.h"
#include "support/testpaths.h"

#include <QObject>

#include <functional>

namespace tapbill::test {

class ReportWindowTestBase : public QObject
{
    Q_OBJECT
public:
    // `registerWindows` runs once; `registerProcedures`, when given, before and after every test.
    explicit ReportWindowTestBase(std::function<void()> registerWindows, std::function<void()> registerProcedures = {})
        : m_registerWindows(std::move(registerWindows)), m_registerProcedures(std::move(registerProcedures))
    {
    }

private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        m_registerWindows();
        m_folder = Database::programFolder();
        Database::setProgramFolder(sourceDataDir());
    }
    void cleanupTestCase() { Database::setProgramFolder(m_folder); }
    void init()
    {
        g_calls.clear();
        if (m_registerProcedures)
            m_registerProcedures();
    }
    void cleanup()
    {
        if (m_registerProcedures)
            m_registerProcedures();
    }

private:
    std::function<void()> m_registerWindows;
    std::function<void()> m_registerProcedures;
    QString m_folder;
};

} // namespace tapbill::test
