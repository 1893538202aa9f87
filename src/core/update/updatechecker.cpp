#include "core/update/updatechecker.h"

#include "core/startup/version.h"
#include "core/update/updatefiles.h"
#include "platform/net/boundedreply.h"
#include "platform/widgets/messages.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {
bool g_checkStarted = false;
}

UpdateChecker::UpdateChecker(const QString &baseAddress, QWidget *questionParent, QObject *parent)
    : QObject(parent)
    , m_baseAddress(baseAddress)
    , m_questionParent(questionParent)
{
}

UpdateChecker::~UpdateChecker()
{
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(m_lookupId);
}

UpdateChecker *UpdateChecker::startOnce(QWidget *mainWindow)
{
    if (g_checkStarted)
        return nullptr;
    g_checkStarted = true;
    auto *check = new UpdateChecker(update::configuredBaseAddress(), mainWindow, mainWindow);
    check->m_deleteWhenFinished = true;
    check->start();
    return check;
}

void UpdateChecker::start()
{
    if (m_started)
        return;
    m_started = true;
    // Begin from the event loop, so that whoever started the check can connect to it first.
    QMetaObject::invokeMethod(this, &UpdateChecker::begin, Qt::QueuedConnection);
}

void UpdateChecker::begin()
{
    // One time-out for everything the server can hold up: the lookup, the probe and the transfer.
    m_deadline = QDeadlineTimer(m_limits.timeoutMs);
    m_checkTimer = new QTimer(this);
    m_checkTimer->setSingleShot(true);
    connect(m_checkTimer, &QTimer::timeout, this, [this] { finish(Outcome::TimedOut); });
    m_checkTimer->start(m_limits.timeoutMs);

    m_versionUrl = update::joinAddress(m_baseAddress, VersionFileName);
    if (!m_versionUrl.isValid()) {
        finish(Outcome::Unreachable);
        return;
    }
    // In place of an echo request: an unknown host ends the check at once, before any HTTP timeout.
    m_lookupId = QHostInfo::lookupHost(m_versionUrl.host(), this, [this](const QHostInfo &info) {
        m_lookupId = -1;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            finish(Outcome::Unreachable);
        else
            probe(info.addresses().constFirst());
    });
}

void UpdateChecker::probe(const QHostAddress &address)
{
    // A short connection attempt tells "no network" apart from a server that is merely slow or down;
    // like the echo reply it replaced, its answer is only waited for a moment.
    m_probe = new QTcpSocket(this);
    m_probeTimer = new QTimer(this);
    m_probeTimer->setSingleShot(true);
    connect(m_probe, &QTcpSocket::connected, this, [this] { probeEnded(false); });
    connect(m_probe, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { probeEnded(error == QAbstractSocket::NetworkError); });
    connect(m_probeTimer, &QTimer::timeout, this, [this] { probeEnded(false); });
    m_probeTimer->start(ProbeTimeoutMs);
    const int defaultPort = m_versionUrl.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 ? 443 : 80;
    m_probe->connectToHost(address, quint16(m_versionUrl.port(defaultPort)));
}

void UpdateChecker::stopProbe()
{
    if (m_probeTimer) {
        m_probeTimer->stop();
        m_probeTimer->deleteLater();
        m_probeTimer = nullptr;
    }
    if (m_probe) {
        m_probe->disconnect(this);
        m_probe->abort();
        m_probe->deleteLater();
        m_probe = nullptr;
    }
}

void UpdateChecker::probeEnded(bool networkUnreachable)
{
    if (!m_probe)
        return;
    stopProbe();
    if (networkUnreachable)
        finish(Outcome::Unreachable);
    else
        fetchVersionFile();
}

void UpdateChecker::fetchVersionFile()
{
    m_network = new QNetworkAccessManager(this);
    m_fetch = new BoundedReply(m_network->get(QNetworkRequest(m_versionUrl)),
                               {m_limits.maxVersionFileBytes, m_deadline}, nullptr, this);
    connect(m_fetch, &BoundedReply::finished, this, &UpdateChecker::versionFileArrived);
}

void UpdateChecker::versionFileArrived()
{
    BoundedReply *fetch = std::exchange(m_fetch, nullptr);
    if (!fetch)
        return;
    fetch->deleteLater();
    switch (fetch->outcome()) {
    case BoundedReply::Outcome::Complete:
        break;
    case BoundedReply::Outcome::TooLarge:
        finish(Outcome::BadAnswer);
        return;
    case BoundedReply::Outcome::TimedOut:
        finish(Outcome::TimedOut);
        return;
    default:
        finish(Outcome::FetchFailed);
        return;
    }
    const std::optional<update::VersionInfo> info = update::parseVersionFile(fetch->body());
    if (!info) {
        finish(Outcome::BadAnswer);
        return;
    }
    const QString path = update::verIniPath();
    if (info->version == AppVersion()) {
        QFile::remove(path);
        finish(Outcome::UpToDate);
        return;
    }
    // Kept as the server sent it: the updater reads it.
    if (!update::writeFileAtomically(path, fetch->body())) {
        finish(Outcome::SaveFailed);
        return;
    }
    // The server's part is over; the question waits for the operator as long as he likes.
    m_checkTimer->stop();
    // The question is a modal box: ask it from the event loop, not from inside the network callback.
    QMetaObject::invokeMethod(this, &UpdateChecker::askUser, Qt::QueuedConnection);
}

void UpdateChecker::askUser()
{
    auto *parent = qobject_cast<QWidget *>(m_questionParent.data());
    if (askYesNo(parent, update::MsgAskUpdate.toString())) {
        emit updateAccepted();
        finish(Outcome::Accepted);
    } else {
        QFile::remove(update::verIniPath());
        finish(Outcome::Declined);
    }
}

void UpdateChecker::finish(Outcome outcome)
{
    if (m_finished)
        return;
    m_finished = true;
    m_outcome = outcome;
    // Whatever is still under way (a time-out can end the check at any step) stops here.
    if (m_checkTimer)
        m_checkTimer->stop();
    if (m_lookupId != -1) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    stopProbe();
    if (BoundedReply *fetch = std::exchange(m_fetch, nullptr)) {
        fetch->disconnect(this);
        fetch->deleteLater();
    }
    emit finished(outcome);
    if (m_deleteWhenFinished)
        deleteLater();
}

std::function<void()> updateCheckStarter(QWidget *mainWindow, QTimer *openTimer)
{
    const QPointer<QWidget> window(mainWindow);
    const QPointer<QTimer> timer(openTimer);
    return [window, timer] {
        UpdateChecker *check = UpdateChecker::startOnce(window);
        if (check && timer)
            QObject::connect(check, &UpdateChecker::updateAccepted, timer, qOverload<>(&QTimer::start));
    };
}

} // namespace tapbill
