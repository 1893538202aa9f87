/*
 * Runs the update the operator asks for as a chain of asynchronous requests: the version file, a
 * HEAD request for the archive's length, then the archive, after which the outside updater is
 * started and the program ends. At most one request is held in m_fetch; each finished handler
 * takes it out before the next is made, and m_stage records the step. Success, failure and
 * cancelling all lead to endTransfer, which makes the window ready for another attempt. The
 * address box is filled by FormCreate, not by the constructor.
 */
#include "core/update/updatewindow.h"

#include "core/update/searchanimation.h"
#include "core/startup/version.h"
#include "core/update/updatefiles.h"
#include "core/update/updaterlauncher.h"
#include "platform/ini/inifile.h"
#include "platform/net/boundedreply.h"
#include "platform/widgets/messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

#include <climits>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// The picture on the left: a download arrow over a tray on a blue panel.
QPixmap sidePicture(const QSize &size)
{
    // A new QPixmap has undefined content, so the gradient must cover the whole rectangle before
    // anything else is drawn.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(36, 92, 170));
    sky.setColorAt(1, QColor(150, 200, 240));
    p.fillRect(pixmap.rect(), sky);

    // Only the centre and the top follow the size; the other offsets are fixed pixels. At 120 x
    // 230 the arrow starts at y = 50.6, its tip is at 125.6 and the tray runs from 135.6 to 157.6.
    const qreal cx = size.width() / 2.0;
    const qreal top = size.height() * 0.22;
    QPainterPath arrow;
    arrow.moveTo(cx - 12, top);
    arrow.lineTo(cx + 12, top);
    arrow.lineTo(cx + 12, top + 45);
    arrow.lineTo(cx + 28, top + 45);
    arrow.lineTo(cx, top + 75);
    arrow.lineTo(cx - 28, top + 45);
    arrow.lineTo(cx - 12, top + 45);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(20, 60, 120), 2));
    p.setBrush(Qt::white);
    p.drawPath(arrow);

    const qreal trayTop = top + 85;
    QPainterPath tray;
    tray.moveTo(cx - 38, trayTop);
    tray.lineTo(cx - 38, trayTop + 22);
    tray.lineTo(cx + 38, trayTop + 22);
    tray.lineTo(cx + 38, trayTop);
    // The tray is an open path; with the arrow's white brush still set, it would be filled as a
    // solid block.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tray);
    return pixmap;
}

} // namespace

// m_statusPanel is created as a child of StatusBar1, so the class must declare StatusBar1 first:
// members are initialised in declaration order, whatever the order of this list.
Tupfrm::Tupfrm(QWidget *parent)
    : QDialog(parent)
    , Image1(new QLabel(this))
    , Edit1(new QComboBox(this))
    , ListBox1(new QListWidget(this))
    , ProgressBar1(new QProgressBar(this))
    , StatusBar1(new QStatusBar(this))
    , Animate1(new SearchAnimation(this))
    , cmd_up(new QPushButton(u"升级软件"_s, this))
    , cmd_exit(new QPushButton(u"退出"_s, this))
    , m_statusPanel(new QLabel(StatusBar1))
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(u"upfrm"_s);
    setWindowTitle(u"软件自动升级"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The window deletes itself when it closes, so code that continues after a modal box must
    // first check that the window still exists, as archiveLengthArrived does.
    setAttribute(Qt::WA_DeleteOnClose);

    Image1->setObjectName(u"Image1"_s);
    Edit1->setObjectName(u"Edit1"_s);
    ListBox1->setObjectName(u"ListBox1"_s);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    Animate1->setObjectName(u"Animate1"_s);
    cmd_up->setObjectName(u"cmd_up"_s);
    cmd_exit->setObjectName(u"cmd_exit"_s);

    Image1->setPixmap(sidePicture({120, 230}));
    Image1->setFixedSize(120, 230);

    Edit1->setEditable(true);
    // Pressing Enter on a typed address must not add it to the list, which holds only the
    // addresses from OVer.ini.
    Edit1->setInsertPolicy(QComboBox::NoInsert);
    Edit1->setMinimumWidth(320);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Animate1->hide();
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(m_statusPanel, 1);
    // A dialog's push buttons are auto-default otherwise, and Enter in the address box would press
    // one of them.
    cmd_up->setAutoDefault(false);
    cmd_exit->setAutoDefault(false);

    auto *addressLabel = new QLabel(u"升级网络地址："_s, this);
    addressLabel->setBuddy(Edit1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Animate1);
    buttons->addStretch(1);
    buttons->addWidget(cmd_up);
    buttons->addWidget(cmd_exit);

    auto *right = new QVBoxLayout;
    right->addWidget(addressLabel);
    right->addWidget(Edit1);
    right->addWidget(ListBox1, 1);
    right->addWidget(ProgressBar1);
    right->addLayout(buttons);

    auto *body = new QHBoxLayout;
    body->addWidget(Image1, 0, Qt::AlignTop);
    body->addLayout(right, 1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 0);
    outer->addLayout(body, 1);
    outer->addWidget(StatusBar1);

    // Ends a request when no bytes move for this long, while the deadline given to each
    // BoundedReply limits its total time. A slow but steady download is therefore stopped only by
    // its deadline.
    m_network->setTransferTimeout(update::TransferStallMs);

    connect(cmd_up, &QPushButton::clicked, this, &Tupfrm::cmd_upClick);
    connect(cmd_exit, &QPushButton::clicked, this, &Tupfrm::cmd_exitClick);

    connect(Edit1, &QComboBox::currentTextChanged, this, &Tupfrm::Edit1Change);

    resize(520, 300);
}

Tupfrm::~Tupfrm()
{
    // A transfer still running when the window goes must neither call back nor leave a half file.
    if (m_fetch) {
        // The reply writes into m_archive through a raw pointer. Left to QObject's child clean-up,
        // it would be destroyed only after the members, and so outlive the file; deleting it here
        // keeps the order right.
        m_fetch->disconnect(this);
        delete m_fetch;
    }
    if (m_archive)
        m_archive->cancelWriting();
}

void Tupfrm::FormCreate()
{
    const QSignalBlocker quiet(Edit1); // filling the box is no change of address
    const IniFile over(update::overIniPath());
    // Only a fallback: parseVersionFile uses it when the server's file has no archive key.
    m_archiveBase = over.readString(u"chis"_s, u"exerar"_s).trimmed();

    Edit1->clear();
    // Stays in the box only when OVer.ini lists no address; otherwise the first listed address
    // replaces it below.
    Edit1->setEditText(update::configuredBaseAddress());
    const QStringList names = over.keyNames(u"update"_s);
    for (const QString &name : names) {
        const QString address = over.readString(u"update"_s, name).trimmed();
        if (!address.isEmpty())
            Edit1->addItem(address);
    }
    if (Edit1->count() > 0)
        Edit1->setCurrentIndex(0);
}

// The lines in the list describe the attempt at the former address, so any edit or new choice
// clears them.
void Tupfrm::Edit1Change()
{
    ListBox1->clear();
}

QString Tupfrm::statusText() const
{
    return m_statusPanel->text();
}

void Tupfrm::addLine(const QString &line)
{
    ListBox1->addItem(line);
    ListBox1->scrollToBottom();
}

// Detaches the current reply and leaves the window free for the next one. It runs inside the
// reply's own finished signal, so the object cannot be deleted on the spot; deleteLater keeps it
// readable for the calling handler, which must not store the pointer. Returns null when nothing is
// held, and the handlers then simply return.
BoundedReply *Tupfrm::takeFetch()
{
    BoundedReply *fetch = m_fetch;
    m_fetch = nullptr;
    if (fetch) {
        fetch->disconnect(this);
        fetch->deleteLater();
    }
    return fetch;
}

void Tupfrm::cmd_upClick()
{
    if (isTransferring())
        return;
    // A cancel from an earlier attempt would otherwise make the first handler report failure at
    // once.
    m_cancel = false;
    // Kept for the whole exchange, so the archive comes from the same base as the version file
    // even if the box is edited meanwhile.
    m_baseAddress = Edit1->currentText().trimmed();
    ListBox1->clear();

    const QUrl url = update::joinAddress(m_baseAddress, VersionFileName);
    if (!url.isValid()) {
        transferFailed();
        return;
    }
    // 升级软件 stays disabled for the whole exchange, so a second press cannot start a second one.
    cmd_up->setEnabled(false);
    m_stage = Stage::VersionFile;
    m_fetch = new BoundedReply(m_network->get(QNetworkRequest(url)),
                               {m_limits.maxVersionFileBytes, QDeadlineTimer(m_limits.versionFileTimeoutMs)},
                               nullptr, this);
    connect(m_fetch, &BoundedReply::finished, this, &Tupfrm::versionFileArrived);
}

void Tupfrm::versionFileArrived()
{
    BoundedReply *fetch = takeFetch();
    if (!fetch)
        return;
    // A cancelled request also ends here, since cancelTransfer sets the flag before it stops the
    // reply.
    if (m_cancel || !fetch->isComplete()) {
        transferFailed();
        return;
    }
    // The server's file names the archive; OVer.ini's name stands only when it names none. A file that
    // names no version is no version file: nothing to compare, nothing to download.
    const std::optional<update::VersionInfo> info = update::parseVersionFile(fetch->body(), m_archiveBase);
    if (!info) {
        transferFailed();
        return;
    }
    const QString verIni = update::verIniPath();
    // Any difference counts, not just a higher number: a program at "1.56" also downloads when the
    // server names "1.50".
    if (info->version == AppVersion()) {
        addLine(update::MsgUpToDate.toString());
        QFile::remove(verIni);
        endTransfer();
        return;
    }
    QString error;
    // The archive is requested only once Ver.ini has been saved, because the updater reads that
    // file.
    if (!update::writeFileAtomically(verIni, fetch->body(), &error)) {
        addLine(error);
        endTransfer();
        return;
    }
    m_archiveBase = info->archiveName;
    addLine(update::MsgMustDownload.toString());
    Animate1->show();
    Animate1->start();
    startDownload();
}

void Tupfrm::startDownload()
{
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    addLine(update::MsgDownloading.toString());

    // The name "pack" becomes "pack.rar", while "..\pack" is refused below. An empty name, when
    // neither the server nor OVer.ini gives one, is refused as well, before any request is sent.
    m_archiveName = m_archiveBase + u".rar"_s;
    m_archiveUrl = update::joinAddress(m_baseAddress, m_archiveName);
    // The name comes from the server: it may only ever name a file in the program folder.
    if (!update::isPlainFileName(m_archiveBase) || !m_archiveUrl.isValid()) {
        transferFailed();
        return;
    }
    m_stage = Stage::ArchiveLength;
    // A HEAD answer carries no body, hence the limit of 0 bytes; only the announced length is
    // wanted.
    m_fetch = new BoundedReply(m_network->head(QNetworkRequest(m_archiveUrl)),
                               {0, QDeadlineTimer(m_limits.versionFileTimeoutMs)}, nullptr, this);
    connect(m_fetch, &BoundedReply::finished, this, &Tupfrm::archiveLengthArrived);
}

void Tupfrm::archiveLengthArrived()
{
    BoundedReply *fetch = takeFetch();
    if (!fetch)
        return;
    if (m_cancel) {
        transferFailed();
        return;
    }
    // Minus one stands for an unknown length. A failed HEAD request or an announced length of 0
    // leaves it so, and the download still goes ahead, since a server may refuse HEAD and yet
    // deliver the file.
    m_expected = -1;
    if (!fetch->isComplete()) {
        // The message box runs its own event loop, in which the window can be cancelled or
        // destroyed; the pointer tells whether the members may still be touched.
        const QPointer<Tupfrm> self(this);
        showInformation(this, update::MsgLengthUnknown.toString());
        if (!self || m_cancel) // closed while the box was up: the failure has been reported
            return;
    } else if (fetch->announcedLength() > 0) {
        m_expected = fetch->announcedLength();
    }
    fetchArchive();
}

void Tupfrm::fetchArchive()
{
    const QString path = QDir(update::programFolder()).filePath(m_archiveName);
    // Written aside and renamed once complete: a cancelled, failed or cut download leaves no partial
    // archive for the updater to install, and an archive already there stays as it was.
    m_archive = std::make_unique<QSaveFile>(path);
    if (!m_archive->open(QIODevice::WriteOnly)) {
        addLine(u"无法保存文件：%1（%2）"_s.arg(QDir::toNativeSeparators(path), m_archive->errorString()));
        m_archive.reset();
        endTransfer();
        return;
    }
    m_received = 0;
    showProgress(0, m_expected);

    m_stage = Stage::Archive;
    // The reply only borrows the file. Handlers therefore take the reply out before they reset
    // m_archive.
    m_fetch = new BoundedReply(m_network->get(QNetworkRequest(m_archiveUrl)),
                               {m_limits.maxArchiveBytes, QDeadlineTimer(m_limits.archiveTimeoutMs)},
                               m_archive.get(), this);
    connect(m_fetch, &BoundedReply::progress, this, &Tupfrm::archiveProgress);
    connect(m_fetch, &BoundedReply::finished, this, &Tupfrm::archiveArrived);
}

void Tupfrm::archiveProgress(qint64 received, qint64 total)
{
    m_received = received;
    // The length from the HEAD request takes precedence, so the scale stays the same throughout
    // the transfer.
    showProgress(received, m_expected > 0 ? m_expected : total);
}

void Tupfrm::archiveArrived()
{
    BoundedReply *fetch = takeFetch();
    if (!fetch || !m_archive)
        return;
    const qint64 received = fetch->received();
    // Negative when this answer gave no length. If HEAD promised 5000 bytes and 4200 arrive
    // without an announced length, the archive counts as cut and is dropped; with an announced
    // length, isComplete() alone decides.
    const qint64 announced = fetch->announcedLength();
    // A transfer that announced no length of its own is held to the length the server gave before.
    const bool whole = fetch->isComplete() && !m_cancel && (announced >= 0 || m_expected <= 0 || received == m_expected);
    if (!whole) {
        // The text is built before the file is cancelled and reset, because it needs the file's
        // name and error.
        const QString writeError = fetch->outcome() == BoundedReply::Outcome::SinkFailed
            ? u"无法保存文件：%1（%2）"_s.arg(QDir::toNativeSeparators(m_archive->fileName()), m_archive->errorString())
            : QString();
        m_archive->cancelWriting();
        m_archive.reset();
        if (writeError.isEmpty()) {
            transferFailed();
        } else {
            addLine(writeError);
            endTransfer();
        }
        return;
    }
    // Only this step puts the archive under its final name, so a failure here leaves nothing new
    // to install and the updater is not started.
    if (!m_archive->commit()) {
        addLine(u"无法保存文件：%1（%2）"_s.arg(QDir::toNativeSeparators(m_archive->fileName()),
                                              m_archive->errorString()));
        m_archive.reset();
        endTransfer();
        return;
    }
    m_archive.reset();

    // With no length known from either request, the received count serves as the total, which
    // takes the bar out of its busy state.
    const qint64 total = announced >= 0 ? announced : m_expected;
    showProgress(received, total > 0 ? total : received);
    ProgressBar1->setValue(ProgressBar1->maximum());
    addLine(update::MsgDownloaded.toString());
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    // Done before the launch, so the window is already idle if the warning about the updater comes
    // up.
    endTransfer();
    launchUpdater();
}

void Tupfrm::launchUpdater()
{
    const QString program = update::updaterPath();
    UpdaterLauncher &launcher = updaterLauncher();
    if (!launcher.startUpdater(program)) {
        // Ending the program now would leave the operator believing the update was installed.
        showWarning(this, u"无法启动升级程序：%1\n升级文件已下载到：%2"_s.arg(
                              QDir::toNativeSeparators(program),
                              QDir::toNativeSeparators(QDir(update::programFolder()).filePath(m_archiveName))));
        return;
    }
    // exit() only asks the event loops to end; control still returns here and runs back through
    // the handlers first.
    launcher.terminateProgram();
}

void Tupfrm::showProgress(qint64 received, qint64 total)
{
    if (total <= 0) {
        ProgressBar1->setRange(0, 0); // length unknown: a busy bar
    } else {
        // The bar counts in ints; an archive beyond 2 GB is shown in kilobytes.
        const qint64 unit = total > INT_MAX ? 1024 : 1;
        // For 3,000,000,000 bytes the unit is 1024 and the range ends at 2929687.
        ProgressBar1->setRange(0, int(total / unit));
        // QProgressBar ignores a value outside its range, so a transfer longer than the expected
        // length is held at the maximum.
        ProgressBar1->setValue(int(qMin(received, total) / unit));
    }
    m_statusPanel->setText(update::progressText(received, total));
}

// Stops the exchange at whatever step it has reached and has the failure reported once. The flag
// must be set before cancel(), because the finished handler reads it and may run inside that call;
// when it has, endTransfer has already been reached and the second part has nothing left to do.
void Tupfrm::cancelTransfer()
{
    m_cancel = true;
    if (m_fetch)
        m_fetch->cancel(); // its finished handler reports the failure
    if (isTransferring()) {
        // Between two requests (the box about the unknown length is up): the failure shows all the same.
        takeFetch();
        if (m_archive) {
            m_archive->cancelWriting();
            m_archive.reset();
        }
        transferFailed();
    }
}

void Tupfrm::transferFailed()
{
    addLine(update::MsgCheckFailed.toString());
    addLine(update::MsgChangeAddress.toString());
    endTransfer();
}

// Common end of each attempt. The list, the progress bar and the status text are left as they are,
// so the operator can still read how it went.
void Tupfrm::endTransfer()
{
    m_stage = Stage::Idle;
    Animate1->stop();
    Animate1->hide();
    cmd_up->setEnabled(true);
}

void Tupfrm::cmd_exitClick()
{
    // When idle this only sets the flag, which the next press of cmd_up clears. During a transfer
    // it ends the exchange, so closeEvent finds nothing to cancel again.
    cancelTransfer();
    close();
}

void Tupfrm::closeEvent(QCloseEvent *event)
{
    // Cancelling has to come before the base class call, which goes on to close the dialog, after
    // which the window may be deleted.
    if (isTransferring())
        cancelTransfer();
    QDialog::closeEvent(event);
}

void Tupfrm::done(int result)
{
    // Esc ends a dialog without a close event: it cancels like 退出.
    if (isTransferring())
        cancelTransfer();
    QDialog::done(result);
}

void registerUpdateWindow()
{
    // No parent: the window centres itself on the desktop, and it deletes itself when closed.
    WindowRegistry::instance().add(u"Tupfrm"_s, [] { return new Tupfrm; });
}

} // namespace tapbill
