/*
 * Draws the small frameless "please wait" window with its circling magnifier, and keeps a pointer
 * to one shared instance. A timer advances the frame and paintEvent() works out the picture from
 * it, so the animation moves only while the event loop runs. With setCancellable(true) the window
 * grows a progress line and a 取消 button, and a refusal becomes a request to the owner instead of
 * closing it.
 */
#include "core/windows/waitform.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tapbill {

namespace {
// Does not own the window; it turns null when the window is deleted, and ensureWaitform() then
// makes a new one.
QPointer<Twaitform> g_waitform;
// At 60 ms a frame, one circle takes 1.8 seconds.
constexpr int kFrames = 30;
} // namespace

Twaitform::Twaitform(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_timer(new QTimer(this))
    , m_progress(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("waitform"));
    setWindowTitle(QStringLiteral("waitform"));
    setFixedSize(151, 86);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x3A, 0x6E, 0xA5)); // the desktop colour of the classic scheme
    setPalette(pal);
    setAutoFillBackground(true);
    auto *label = new QLabel(QStringLiteral("正在检索数据，请稍候"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, 62, 151, 20);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setStyleSheet(QStringLiteral("color: white;"));
    m_progress->setAlignment(Qt::AlignCenter);
    // This line and the button below it reach past the plain height of 86; setCancellable() makes
    // room by going to 138.
    m_progress->setGeometry(0, 84, 151, 18);
    m_progress->hide();
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setGeometry(43, 106, 65, 24);
    // Otherwise Enter could press 取消, as dialogs do with auto-default buttons.
    m_cancel->setAutoDefault(false);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &Twaitform::reject);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kFrames;
        // Must cover the `area` of paintEvent(), or parts of the moving picture go stale.
        update(QRect(35, 6, 80, 50));
    });
}

void Twaitform::Show()
{
    m_frame = 0;
    m_timer->start();
    // Uses the present size, so setCancellable() belongs before Show().
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    // Paints at once, so the picture is there even if the caller blocks the thread next.
    repaint();
}

void Twaitform::Hide()
{
    m_timer->stop();
    hide();
}

void Twaitform::setCancellable(bool on)
{
    m_cancellable = on;
    setFixedSize(151, on ? 138 : 86);
    m_progress->setVisible(on);
    m_cancel->setVisible(on);
    m_cancel->setEnabled(on);
    if (!on)
        m_progress->clear();
}

void Twaitform::setProgressText(const QString &text)
{
    m_progress->setText(text);
}

// Escape, closing the window and the 取消 button all end here. While cancellable the dialog does not
// hide itself; its owner calls Hide().
void Twaitform::reject()
{
    if (!m_cancellable) {
        QDialog::reject();
        return;
    }
    m_cancel->setEnabled(false); // once is enough; the window goes when the work has stopped
    emit cancelRequested();
}

void Twaitform::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // A folder being searched: a folder with a magnifier circling over it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area(35, 6, 80, 50);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF2, 0xC9, 0x4C));
    p.drawRoundedRect(QRect(area.left() + 14, area.top() + 16, 52, 30), 3, 3);
    p.drawRect(QRect(area.left() + 14, area.top() + 12, 20, 6));
    const double angle = 2 * 3.14159265 * m_frame / kFrames;
    // The lens follows a flat ellipse around (74, 34): frame 0 puts it at (88, 34), frame 15 at
    // (60, 34).
    const QPointF centre(area.center().x() + 14 * std::cos(angle), area.center().y() + 4 + 8 * std::sin(angle));
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 8, 8);
    p.drawLine(centre + QPointF(6, 6), centre + QPointF(13, 13));
}

Twaitform *waitform()
{
    return g_waitform;
}

Twaitform *ensureWaitform()
{
    if (!g_waitform)
        g_waitform = new Twaitform;
    return g_waitform;
}

// The window held before is not deleted; that stays with whoever made it.
void setWaitform(Twaitform *form)
{
    g_waitform = form;
}

} // namespace tapbill
