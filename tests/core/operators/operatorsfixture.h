#pragma once

// What the operator window tests share: a data module of their own on the test database, operators
// added by statement, and logging in through the login dialog.

#include "core/datamodule/datamodule.h"
#include "core/login/loginform.h"
#include "core/session/session.h"
#include "core/settings/registryvalues.h"
#include "core/settings/scrambler.h"
#include "core/windows/windowregistry.h"
#include "platform/data/database.h"
#include "platform/widgets/dbeditors.h"
#include "support/testdatabase.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tapbill::operatorstest {

using namespace Qt::StringLiterals;
using test::activate;
using test::count;
using test::typeText;

// An operator row; `password` as typed (stored scrambled).
inline bool addOperator(Database &db, const QString &dm, const QString &xm, const QString &password = {})
{
    return db.exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES (:dm, :xm, :pw, 0, 1, 0, 0)"_s,
                   {{u"dm"_s, dm}, {u"xm"_s, xm}, {u"pw"_s, password.isEmpty() ? QString() : scramblePassword(password)}});
}

// A rights row with the run flag only.
inline bool addRight(Database &db, const QString &user, const QString &code, bool run)
{
    return db.exec(u"INSERT INTO useright (user_id, pbh, pename, run, new, edit, del, prn, \"true\", untrue, logt, out) "
                   u"VALUES (:u, :c, :c, :run, 0, 0, 0, 0, 0, 0, 0, 0)"_s,
                   {{u"u"_s, user}, {u"c"_s, code}, {u"run"_s, run ? 1 : 0}});
}

// A data module on the test database, a private registry store and a fresh session while it lives.
class Session
{
public:
    explicit Session(Database *db)
        : m_module(std::make_unique<Tdataform>(db))
    {
        registry::setStorageFile(m_dir.filePath(u"registry.ini"_s));
        setDataform(m_module.get());
        resetSession();
        OperatorCode.clear();
        setRightsLookup({});
    }
    ~Session()
    {
        setRightsLookup({});
        setDataform(nullptr);
        m_module.reset();
        registry::setStorageFile({});
        OperatorCode.clear();
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tdataform> m_module;
};

// Logs in through the dialog; answers whether the operator got in.
inline bool logIn(const QString &code, const QString &password)
{
    TloginForm form;
    form.show();
    form.user->setKeyValue(code);
    form.password->setText(password);
    form.ok->click();
    return form.result() == QDialog::Accepted;
}

// A window of the operators' subsystem opened by the supervisor 00001, who holds every right; the tests
// add what they do with it.
template<class Form>
struct SupervisorWindow
{
    explicit SupervisorWindow(Database *db)
        : session(db)
    {
    }
    ~SupervisorWindow() { delete w.data(); }
    SupervisorWindow(const SupervisorWindow &) = delete;
    SupervisorWindow &operator=(const SupervisorWindow &) = delete;

    bool open()
    {
        if (!logIn(u"00001"_s, QString()))
            return false;
        w = CreateForm<Form>();
        return w && activate(w);
    }

    Session session;
    QPointer<Form> w;
};

} // namespace tapbill::operatorstest
