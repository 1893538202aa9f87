#include "core/windows/windowfit.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tapbill {

namespace {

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

// A window that maximises itself is fitted as well: where nothing maximises it (no window manager), it
// shows at its own size.
void fitOnScreen(QWidget *w)
{
    const QScreen *screen = w->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame (title bar and borders) counts once the platform knows it.
    const QSize frame = w->frameGeometry().size() - w->size();
    const QSize size = w->size().boundedTo(area.size() - frame).expandedTo(w->minimumSizeHint());
    if (size != w->size()) {
        // Fitted, not sized by the program: a window that set no size of its own is sized to its
        // contents again when it shows again.
        const bool resized = w->testAttribute(Qt::WA_Resized);
        w->resize(size);
        w->setAttribute(Qt::WA_Resized, resized);
    }
    const QRect at = w->frameGeometry();
    // Its left and top edges stay on the screen where it is larger than the screen.
    const QPoint to(std::max(area.left(), std::min(at.left(), area.right() + 1 - at.width())),
                    std::max(area.top(), std::min(at.top(), area.bottom() + 1 - at.height())));
    if (to != at.topLeft()) {
        // Likewise a dialog placed by nobody is centred over its parent again when it shows again.
        const bool moved = w->testAttribute(Qt::WA_Moved);
        w->move(to);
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
        // Sized as it shows, before it appears; placed again once its own show handling has run (a
        // working window centres itself on the main window then). A window the operator restores from
        // the task bar is his.
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::ShowToParent) && !event->spontaneous()
            && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (fitsOnShow(w))
                fitOnScreen(w);
        }
        return QObject::eventFilter(watched, event);
    }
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
