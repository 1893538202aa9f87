#pragma once

// The fixture of window tests that need a whole office: a fresh database of the running dialect with
// every subsystem's tables and first rows, seeded by the test, a data module of its own on it, an
// operator logged in with the rights the test gives, and windows opened by their registered names.
//
//     void initTestCase_data() { test::addDialects(); }
//     void initTestCase() { registerArchiveWindows(); }   // the windows the tests open
//     void deleting()
//     {
//         TAPBILL_OPEN_OFFICE(t, seedOffice);              // seeding steps: bool (Database &)
//         QVERIFY(t.logIn({{u"B010"_s, test::AllRights}}));
//         auto w = t.open<Tdnglfrm>(u"Tdnglfrm"_s);
//         test::MessageRecorder messages;
//         messages.answer(QMessageBox::Yes);
//         w->cmd_delete->click();
//         QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM jmda"_s).toInt(), 7);
//     }
//
// A modal window the test opens is answered with ModalAnswer (modalanswer.h); message boxes with
// MessageRecorder (messagerecorder.h).

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/login/session_start.h"
#include "core/session/session.h"
#include "support/fullschema.h"
#include "support/testdatabase.h"
#include "support/windowtest.h"

#include <QCoreApplication>
#include <QHash>

#include <functional>
#include <initializer_list>
#include <memory>

namespace tapbill::test {

class OfficeFixture
{
public:
    using Seed = std::function<bool(Database &)>;

    // Prefer TAPBILL_OPEN_OFFICE, which skips or fails the test as the database requires.
    explicit OfficeFixture(Database::Kind kind)
        : m_db(kind, "full", installFullSchema)
    {
        resetSession();
        OperatorCode.clear();
        setRightsLookup({});
        SavedRecNo = 0;
    }
    ~OfficeFixture()
    {
        // Windows closed during the test go before the data module they show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setRightsLookup({});
        if (m_module && dataformInstance() == m_module.get())
            setDataform(nullptr);
        m_module.reset();
        resetSession();
        OperatorCode.clear();
    }
    OfficeFixture(const OfficeFixture &) = delete;
    OfficeFixture &operator=(const OfficeFixture &) = delete;

    bool isValid() const { return m_db.isValid() && m_failure.isEmpty(); }
    QString failure() const { return m_failure.isEmpty() ? m_db.failure() : m_failure; }
    Database *db() const { return m_db.db(); }
    Database *operator->() const { return m_db.db(); }
    TestDatabase &database() { return m_db; }

    // Runs one seeding step; false, with the database's text in failure(), when it failed.
    bool seed(const Seed &step)
    {
        if (step(*m_db.db()))
            return true;
        m_failure = u"seeding failed: "_s + m_db->error().text;
        return false;
    }

    // The office's data module (what dataform() gives while the fixture lives).
    Tdataform *dataModule()
    {
        if (!m_module) {
            m_module = std::make_unique<Tdataform>(m_db.db());
            setDataform(m_module.get());
        }
        return m_module.get();
    }

    // Logs `operatorCode` in as the login window does, with the given rights: right code → flags
    // ("run,new,edit,del,prn,true,untrue,out", see rightFlags(); "none" or a code left out: no rights
    // row). The rights rows are written to the database first. Logging in again replaces them; open
    // windows take them over with applyRights().
    // False, with the database's text in failure(), when the rows could not be written.
    [[nodiscard]] bool logIn(const QHash<QString, QString> &rights, const QString &operatorCode = u"T0001"_s)
    {
        Database &db = *m_db.db();
        if (!db.exec(u"DELETE FROM useright WHERE user_id = :u"_s, {{u"u"_s, operatorCode}}))
            return rememberFailure(db);
        for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
            const RightFlags f = rightFlags(it.value());
            if (!f.found)
                continue;
            if (!db.exec(u"INSERT INTO useright (user_id, pbh, pename, run, new, edit, del, prn, \"true\", untrue, "
                         u"logt, out) VALUES (:u, :c, :c, :run, :new, :edit, :del, :prn, :au, :un, :logt, :out)"_s,
                         {{u"u"_s, operatorCode}, {u"c"_s, it.key()}, {u"run"_s, int(f.run)},
                          {u"new"_s, int(f.insert)}, {u"edit"_s, int(f.edit)}, {u"del"_s, int(f.del)},
                          {u"prn"_s, int(f.prn)}, {u"au"_s, int(f.audit)}, {u"un"_s, int(f.unaudit)},
                          {u"logt"_s, int(f.logt)}, {u"out"_s, int(f.out)}}))
                return rememberFailure(db);
        }
        dataModule();
        StartSession(operatorCode, u"测试员"_s, Money());
        return true;
    }

    // The window registered as `className`, made as its menu item makes it, shown and active; freed
    // when the holder goes.
    template<class T = QWidget>
    Opened<T> open(const QString &className)
    {
        dataModule();
        return Opened<T>(className);
    }

private:
    bool rememberFailure(Database &db)
    {
        m_failure = db.error().text;
        return false;
    }

    TestDatabase m_db;
    std::unique_ptr<Tdataform> m_module;
    QString m_failure;
};

} // namespace tapbill::test

// Opens the office of the running dialect row as `var` (an OfficeFixture), seeded by the steps given
// (each bool (Database &)); skips the PostgreSQL row when no server is configured, fails the test when
// the database or a step fails. The data module is made once the seeding is done.
#define TAPBILL_OPEN_OFFICE(var, ...)                                                                          \
    if (tapbill::test::currentDialect() == tapbill::Database::Kind::PostgreSQL                                 \
        && !tapbill::test::postgresConfigured())                                                               \
        QSKIP("PostgreSQL not configured (TAPBILL_TEST_PG)");                                                   \
    tapbill::test::OfficeFixture var(tapbill::test::currentDialect());                                         \
    if (!var.isValid())                                                                                        \
        QFAIL(qPrintable(var.failure()));                                                                      \
    for (const tapbill::test::OfficeFixture::Seed &var##Seed : std::initializer_list<tapbill::test::OfficeFixture::Seed>{ \
             __VA_ARGS__})                                                                                     \
        QVERIFY2(var.seed(var##Seed), qPrintable(var.failure()));                                             \
    var.dataModule();
