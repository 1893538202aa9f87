#pragma once

#include "core/update/updatefiles.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QTcpSocket;
class QTimer;
class QWidget;

namespace tapbill {

class BoundedReply;

// The start-up update check: once per run, without blocking the user-interface thread, it asks the
// update server for its version file and, when the server's version differs from the program's, asks
// the user whether to update now.
//
// The main window's one-second timer `Timer1` starts it once the window is shown; start-up wires it with
//
//     mainform->setUpdateCheckStarter(updateCheckStarter(mainform, mainform->Timerupfrm));
//
// or by hand:
//
//     if (auto *check = UpdateChecker::startOnce(mainWindow))
//         connect(check, &UpdateChecker::updateAccepted, Timerupfrm, qOverload<>(&QTimer::start));
//
// and `Timerupfrm` (300 ms, stopping itself) opens the update window `Tupfrm` modally. The check ends
// silently when the server cannot be reached; it leaves Ver.ini in the program folder only when the
// user agreed to update.
//
// All network work is asynchronous on the calling (user-interface) thread; the host lookup runs on
// Qt's own lookup thread. Nothing here blocks the event loop except the question itself. The server
// is not trusted: the whole check has one time-out, no more than a version file's worth of its answer
// is read, and only an answer that names a version can lead to the question.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Unreachable, // the host is unknown or there is no network: ended without a message
        FetchFailed, // the version file could not be fetched: ended without a message
        TimedOut,    // the check took longer than its time-out: ended without a message
        BadAnswer,   // the answer is too long for a version file or names no version: ended without a message
        SaveFailed,  // Ver.ini could not be written: ended without a message
        UpToDate,    // the server has this program's version; Ver.ini deleted
        Declined,    // the user answered No; Ver.ini deleted
        Accepted,    // the user answered Yes; Ver.ini kept, updateAccepted() emitted
    };
    Q_ENUM(Outcome)

    // A check against `baseAddress`. The question is asked with `questionParent` as its parent window.
    explicit UpdateChecker(const QString &baseAddress, QWidget *questionParent = nullptr,
                           QObject *parent = nullptr);
    ~UpdateChecker() override;

    // Starts the check of this run against the configured base address (System.ini `port`/`updateurl`)
    // and returns it; every later call in the same run does nothing and returns nullptr. The returned
    // object belongs to `mainWindow` (or to nobody when it is null) and deletes itself once finished.
    static UpdateChecker *startOnce(QWidget *mainWindow);

    // Starts this check (once; further calls are ignored).
    void start();
    bool isFinished() const { return m_finished; }
    Outcome outcome() const { return m_outcome; }

    // How long the reachability probe waits for the server (as long as an echo reply was once waited
    // for).
    static constexpr int ProbeTimeoutMs = 1000;

    // What the check allows the server: the longest answer read and the time for the whole check, from
    // the host lookup to the last byte of the version file (the question is not counted).
    struct Limits
    {
        qint64 maxVersionFileBytes = update::MaxVersionFileBytes;
        int timeoutMs = update::VersionFileTimeoutMs;
    };
    // Before start(); tests make them small.
    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

signals:
    // The user agreed to update now: open the update window.
    void updateAccepted();
    // The check has ended (after updateAccepted() when the user agreed).
    void finished(tapbill::UpdateChecker::Outcome outcome);

private:
    void begin();
    void probe(const QHostAddress &address);
    void probeEnded(bool networkUnreachable);
    void fetchVersionFile();
    void versionFileArrived();
    void askUser();
    void finish(Outcome outcome);
    void stopProbe();

    QString m_baseAddress;
    QUrl m_versionUrl;
    QPointer<QObject> m_questionParent;
    Limits m_limits;
    QDeadlineTimer m_deadline;
    QTimer *m_checkTimer = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    BoundedReply *m_fetch = nullptr;
    QTcpSocket *m_probe = nullptr;
    QTimer *m_probeTimer = nullptr;
    int m_lookupId = -1;
    bool m_started = false;
    bool m_finished = false;
    bool m_deleteWhenFinished = false;
    Outcome m_outcome = Outcome::Unreachable;
};

// What the main window's Timer1 runs: UpdateChecker::startOnce(mainWindow), and when the user agrees to
// update, `openTimer` (the main window's Timerupfrm) is started.
std::function<void()> updateCheckStarter(QWidget *mainWindow, QTimer *openTimer);

} // namespace tapbill
