#include "core/update/updatechecker.h"

#include "core/startup/version.h"
#include "core/update/updatefiles.h"
#include "platform/widgets/messages.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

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

void UpdateChecker::probeEnded(bool networkUnreachable)
{
    if (!m_probe)
        return;
    m_probeTimer->stop();
    m_probeTimer->deleteLater();
    m_probeTimer = nullptr;
    m_probe->disconnect(this);
    m_probe->abort();
    m_probe->deleteLater();
    m_probe = nullptr;
    if (networkUnreachable)
        finish(Outcome::Unreachable);
    else
        fetchVersionFile();
}

void UpdateChecker::fetchVersionFile()
{
    m_network = new QNetworkAccessManager(this);
    m_network->setTransferTimeout(TransferTimeoutMs);
    m_reply = m_network->get(QNetworkRequest(m_versionUrl));
    connect(m_reply, &QNetworkReply::finished, this, &UpdateChecker::versionFileArrived);
}

void UpdateChecker::versionFileArrived()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finish(Outcome::FetchFailed);
        return;
    }
    const QString path = update::verIniPath();
    if (!update::writeFileAtomically(path, reply->readAll())) {
        finish(Outcome::SaveFailed);
        return;
    }
    const update::VersionInfo info = update::readVersionFile(path);
    if (info.version == AppVersion()) {
        QFile::remove(path);
        finish(Outcome::UpToDate);
        return;
    }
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
