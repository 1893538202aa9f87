#include "core/windows/windowfit.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tapbill {

namespace {

// Where a window lies once fitted into `area`, given where it would lie (`wanted`, without its frame),
// the frame around it and the least size its layout needs: no larger than the area leaves room for with
// the frame, no smaller than `least`, and moved in where its frame lies partly off the area, its left
// and top edges staying in where it is larger than the area. Without its frame, as `wanted`.
QRect fittedGeometry(const QRect &wanted, const QMargins &frame, const QRect &area, const QSize &least)
{
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize size = wanted.size().boundedTo(area.size() - frameSize).expandedTo(least);
    const QRect outer = QRect(wanted.topLeft(), size).marginsAdded(frame);
    const QPoint to(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())),
                    std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    return QRect(to + QPoint(frame.left(), frame.top()), size);
}

bool fitsOnShow(const QWidget *w)
{
    if (!w->isWindow() || qobject_cast<const QMainWindow *>(w))
        return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// A window the window manager sizes by its state: moving or resizing it would take the state away.
bool keepsItsState(const QWidget *w)
{
    return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// The frame around a window as the platform knows it, once the window is on the screen: none before
// (X11 frames a window only once it is mapped, and what it tells of the frame before is not the frame).
// Asked of the window itself: the widget keeps what it was told at its last move.
QMargins frameOf(const QWidget *w)
{
    const QWindow *window = w->windowHandle();
    if (!window || !window->isExposed())
        return {};
    const QMargins frame = window->frameMargins();
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    return frame;
}

// Qt centres a dialog nobody placed over its parent's window, or on the screen under the mouse where
// there are several, only after it is sized: it is sized for that screen, not for where it lies before.
// Any other window shows where it lies, whichever screen Qt took it to be on before it first showed.
QScreen *screenToShowOn(const QWidget *w)
{
    if (qobject_cast<const QDialog *>(w) && !w->testAttribute(Qt::WA_Moved)) {
        if (const QWidget *parent = w->parentWidget())
            return parent->window()->screen();
        if (w->screen() && w->screen()->virtualSiblings().size() > 1)
            if (QScreen *under = QGuiApplication::screenAt(QCursor::pos()))
                return under;
    }
    if (QScreen *at = QGuiApplication::screenAt(w->geometry().center()))
        return at;
    return w->screen();
}

void fitOnScreen(QWidget *w, const QMargins &frame)
{
    const QScreen *screen = screenToShowOn(w);
    if (!screen)
        return;
    // Placed by where its inside lies, which X11 puts where it is asked to, framed or not.
    const QRect fitted = fittedGeometry(w->geometry(), frame, screen->availableGeometry(), w->minimumSizeHint());
    if (fitted != w->geometry()) {
        // Fitted, not sized or placed by the program: a window that set no size of its own is sized to
        // its contents again when it shows again, and a dialog placed by nobody is centred over its
        // parent again.
        const bool resized = w->testAttribute(Qt::WA_Resized);
        const bool moved = w->testAttribute(Qt::WA_Moved);
        w->setGeometry(fitted);
        w->setAttribute(Qt::WA_Resized, resized);
        w->setAttribute(Qt::WA_Moved, moved);
    }
}

class WindowFit : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::ShowToParent:
            // Sized and placed as it shows, before it appears; placed again once its own show handling has
            // run (a working window centres itself on the main window then). A window the operator
            // restores from the task bar is his.
            if (!event->spontaneous() && watched->isWidgetType()) {
                auto *w = static_cast<QWidget *>(watched);
                if (fitsOnShow(w) && !keepsItsState(w))
                    fitAsItShows(w, event->type() == QEvent::ShowToParent);
            }
            break;
        case QEvent::Expose:
            // On the screen, so framed by now.
            if (watched->isWindowType())
                for (const QPointer<QWidget> &w : std::as_const(m_unframed))
                    if (w && w->windowHandle() == watched)
                        fitFramedSoon(w);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window manager has framed a window, or moved or sized a framed one.
            if (event->spontaneous() && watched->isWidgetType()) {
                auto *w = static_cast<QWidget *>(watched);
                if (w->isWindow()) {
                    learnFrame(w);
                    if (m_unframed.contains(w))
                        fitFramedSoon(w);
                }
            }
            break;
        case QEvent::Hide:
            if (watched->isWidgetType())
                m_unframed.removeAll(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fitAsItShows(QWidget *w, bool mapped)
    {
        QMargins frame = frameOf(w);
        if (frame.isNull()) {
            // Fitted once more when it is on the screen, with its own frame. Till then the frame of a
            // window framed before stands in for its own; and once it is mapped, what moves it is the
            // window manager's to do first (a move asked for meanwhile would be carried out after the
            // window manager has placed it).
            m_unframed.removeIf([](const QPointer<QWidget> &gone) { return gone.isNull(); });
            if (!m_unframed.contains(w))
                m_unframed.append(w);
            if (mapped)
                return;
            frame = m_lastFrame;
        }
        fitOnScreen(w, frame);
    }

    // Once Qt has taken in what the window manager did to it, a window fitted with a frame that stood in
    // for its own is fitted again with its own, once only: what moves it afterwards is the operator.
    void fitFramedSoon(QWidget *w)
    {
        QTimer::singleShot(0, w, [this, w] {
            if (frameOf(w).isNull() || m_unframed.removeAll(w) == 0)
                return;
            learnFrame(w);
            if (!keepsItsState(w))
                fitOnScreen(w, frameOf(w));
        });
    }

    void learnFrame(const QWidget *w)
    {
        const QMargins frame = frameOf(w);
        if (!frame.isNull() && !keepsItsState(w)
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            m_lastFrame = frame;
    }

    QMargins m_lastFrame;
    QList<QPointer<QWidget>> m_unframed; // shown, fitted with a frame that stood in for its own
};

} // namespace

void installWindowFit()
{
    static QPointer<WindowFit> installed;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = new WindowFit(app);
    app->installEventFilter(installed);
}

} // namespace tapbill
