/*
 * Builds and paints the splash and the about box, and starts the optional database manager. Both
 * windows place four labels at fixed positions in their constructors and paint SplashPicture()
 * behind them. The splash lets its label open the web link, while the about box does so itself
 * through an event filter. StartDesktopManagerIfPresent() asks IsFileInUse() first, so that a
 * manager already running is not started again.
 */
#include "core/startup/splash.h"

#include "core/startup/version.h"
#include "platform/data/clock.h"

#include <QPainterPath>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kSongFont = u"AR PL UMing CN"_s;
const QString kLink = u"https://www.ketova-water.example/"_s;

// The parent owns the label. There is no layout, so the geometry given here is final, and the
// translucent background lets the picture painted by the parent show through.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// Needs the window's final size, so call it after setFixedSize(). With an available area of 1920
// by 1040 at the origin, the centre is (959, 519); a 449 by 256 window has its own centre at (224,
// 127) and so moves to (735, 392). Without a primary screen the window stays where it is.
void centreOnScreen(QWidget *w)
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

} // namespace

QString NoticeText(int year)
{
    return u"版权所有 Ketova软件  1998-"_s + QString::number(year) + u"  保留所有权利"_s;
}

QPixmap SplashPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0xE8, 0xF3, 0xFB));
    g.setColorAt(1, QColor(0x8C, 0xC4, 0xEA));
    // A new pixmap has undefined content, so this fill has to cover all of it before the drop is
    // drawn.
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2B, 0x6C, 0xB0, 70));
    QPainterPath drop;
    // Only the drop's position follows the size; its shape is fixed. At 449 by 256, x is about 368
    // and y 76.8, so the drop reaches from 36.8 down to 114.8. The second curve mirrors the first
    // and ends at the tip again.
    const qreal x = size.width() * 0.82, y = size.height() * 0.30;
    drop.moveTo(x, y - 40);
    drop.cubicTo(x + 30, y, x + 30, y + 35, x, y + 38);
    drop.cubicTo(x - 30, y + 35, x - 30, y, x, y - 40);
    p.drawPath(drop);
    return pm;
}

Tsplashform::Tsplashform(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(u"splashform"_s);
    setWindowTitle(u"splashform"_s);
    setFixedSize(449, 256);
    Ltitle = makeLabel(this, u"Ltitle"_s, u"Ketova自来水收费管理系统V6版"_s, QRect(24, 60, 400, 40));
    Ltitle->setFont(QFont(kSongFont, 18, QFont::Bold));
    // Navy, recessed: a light shadow under dark text.
    Ltitle->setStyleSheet(u"color: #000080;"_s);
    Lsoftver = makeLabel(this, u"Lsoftver"_s, VersionLabelText(), QRect(24, 120, 400, 20));
    Lnotice = makeLabel(this, u"Lnotice"_s, NoticeText(Clock::today().year()), QRect(24, 200, 400, 20));
    Llink = makeLabel(this, u"Llink"_s, u"<a href=\"%1\">访问我们的网站</a>"_s.arg(kLink), QRect(24, 222, 200, 20));
    // The text holds a real anchor, so the label can open it without further code.
    Llink->setOpenExternalLinks(true);
    for (QLabel *l : {Lsoftver, Lnotice, Llink})
        l->setFont(QFont(kSongFont, 9));
    centreOnScreen(this);
}

void Tsplashform::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(rect(), SplashPicture(size()));
    p.setPen(QColor(0x2B, 0x6C, 0xB0));
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height. Taking one
    // off each keeps the right and bottom edges inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

Taboutfrm::Taboutfrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(u"aboutfrm"_s);
    setWindowTitle(u"关于Ketova物业管理系统"_s);
    setFixedSize(458, 261);
    Ltitle = makeLabel(this, u"Ltitle"_s, u"Ketova自来水收费管理系统V6版"_s, QRect(24, 50, 410, 40));
    Ltitle->setFont(QFont(kSongFont, 18, QFont::Bold));
    Ltitle->setStyleSheet(u"color: #000080;"_s);
    Lsoftver = makeLabel(this, u"Lsoftver"_s, VersionLabelText(), QRect(24, 110, 410, 20));
    Lnotice = makeLabel(this, u"Lnotice"_s, NoticeText(Clock::today().year()), QRect(24, 180, 410, 20));
    Llink = makeLabel(this, u"Llink"_s, u"访问我们的网站"_s, QRect(24, 210, 200, 20));
    Llink->setCursor(Qt::PointingHandCursor);
    Llink->setStyleSheet(u"color: black;"_s);
    // This label holds plain text without an anchor, so hovering and clicking have to be caught in
    // eventFilter().
    Llink->installEventFilter(this);
    for (QLabel *l : {Lsoftver, Lnotice, Llink})
        l->setFont(QFont(kSongFont, 9));
    auto *ok = new QPushButton(u"确  认"_s, this);
    ok->setObjectName(u"BitBtn1"_s);
    ok->setFlat(true);
    ok->setGeometry(350, 215, 80, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (parent)
        move(parent->geometry().center() - rect().center());
    else
        centreOnScreen(this);
}

void Taboutfrm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(rect(), SplashPicture(size()));
}

// Underlines and reddens the link while the mouse is over it and undoes both on leaving. The
// events are not swallowed: they go on to the base class, whatever was done here.
bool Taboutfrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Llink) {
        switch (event->type()) {
        case QEvent::Enter: {
            QFont f = Llink->font();
            f.setUnderline(true);
            Llink->setFont(f);
            Llink->setStyleSheet(u"color: #8B0000;"_s);
            break;
        }
        case QEvent::Leave: {
            QFont f = Llink->font();
            f.setUnderline(false);
            Llink->setFont(f);
            Llink->setStyleSheet(u"color: black;"_s);
            break;
        }
        case QEvent::MouseButtonRelease:
            QDesktopServices::openUrl(QUrl(kLink));
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Tests by trying: the file is opened for reading and writing, then an exclusive lock is requested
// without waiting. A missing file counts as not in use.
bool IsFileInUse(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR);
    // A failed open counts as in use. Linux, for one, refuses to open a running executable for
    // writing.
    if (fd < 0)
        return true;
    // No sharing allowed: another holder of an exclusive or shared lock means "in use".
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    // The lock was only a probe, so it is given back at once when it was obtained.
    if (!inUse)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return inUse;
}

void StartDesktopManagerIfPresent(const QString &programFolder)
{
    const QString manager = QDir(programFolder).filePath(u"MSMESQL2000/SQLManager.exe"_s);
    if (!QFileInfo::exists(manager) || IsFileInUse(manager))
        return;
    // The manager is a program of another platform; there is nothing to start on this one (its
    // absence is never reported).
    if (!QFileInfo(manager).isExecutable())
        return;
    // Detached, so the manager runs on after this program ends. The result is ignored, since a
    // failed start is not reported either.
    QProcess::startDetached(manager, {});
}

} // namespace tapbill
