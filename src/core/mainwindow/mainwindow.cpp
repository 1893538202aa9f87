/*
 * Builds the MDI frame and connects its menu, tool panel and status bar to the window registry. A
 * tool-panel click triggers the matching menu action, which goes through runItem to a window
 * opener or to runAction; the registry hands each working window to the child host set in the
 * constructor, which frames, shows and places it. The key "menu/item" links the menu table, the
 * action hash and the tool panel, so the texts must agree in all of them. refreshMenuStates needs
 * both the menu and the panel built, so it runs last in the constructor and again whenever
 * registrations change.
 */
#include "core/mainwindow/mainwindow.h"

#include "core/windows/apptitle.h"
#include "core/windows/waitform.h"
#include "core/windows/windowregistry.h"
#include "platform/widgets/messages.h"

#include <QPainterPath>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// A QPointer turns null by itself when the window is destroyed, so mainform() answers nullptr
// afterwards instead of a dangling pointer.
QPointer<Tmainform> g_mainform;

// The built-in background: a calm water-blue gradient with the company's name.
QPixmap builtInBackground()
{
    QPixmap pm(1200, 800);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x2B, 0x6C, 0xB0));
    g.setColorAt(1, QColor(0xB9, 0xDC, 0xF2));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 60), 3));
    // Six waves, 40 pixels apart, with y running from 520 to 720. Each pass of the inner loop adds
    // one crest and one trough of 75 pixels each and ends where the next begins, so the line is
    // unbroken. The last pass starts at x = 1200 and runs past the right edge, where it is
    // clipped.
    for (int i = 0; i < 6; ++i) {
        QPainterPath wave;
        const int y = 520 + i * 40;
        wave.moveTo(0, y);
        for (int x = 0; x <= pm.width(); x += 150)
            wave.quadTo(x + 37, y - 14, x + 75, y), wave.quadTo(x + 112, y + 14, x + 150, y);
        p.drawPath(wave);
    }
    QFont f(u"AR PL UMing CN"_s, 40, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRect(0, 180, pm.width(), 120), Qt::AlignCenter, u"Ketova自来水收费管理系统"_s);
    return pm;
}

// Simple pictures for the tool panel, drawn rather than shipped.
QIcon toolIcon(int kind)
{
    QPixmap pm(28, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(0x2E, 0x8B, 0x57), QColor(0xC0, 0x39, 0x2B), QColor(0x27, 0x74, 0xC4),
                              QColor(0x8E, 0x44, 0xAD), QColor(0xD3, 0x84, 0x00), QColor(0x16, 0xA0, 0x85),
                              QColor(0x7F, 0x8C, 0x8D), QColor(0x2C, 0x3E, 0x50), QColor(0x96, 0x28, 0x1B)};
    // The modulo keeps the index within the nine colours for any kind from 0 up; a larger kind
    // reuses a colour and gets the door.
    p.setBrush(colours[kind % 9]);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 24, 24), 5, 5);
    p.setPen(QPen(Qt::white, 2));
    switch (kind) {
    case 0: // counter: a coin
        p.drawEllipse(QPointF(14, 14), 7, 7);
        p.drawText(QRectF(2, 2, 24, 24), Qt::AlignCenter, u"¥"_s);
        break;
    case 1: // unpaid: an open list
    // Kinds 1 and 2 share the three list lines at y = 9, 14 and 19; kind 2 then adds the tick over
    // them.
    case 2: // paid: a ticked list
        for (int i = 0; i < 3; ++i)
            p.drawLine(8, 9 + i * 5, 20, 9 + i * 5);
        if (kind == 2)
            p.drawLine(16, 20, 19, 23), p.drawLine(19, 23, 24, 15);
        break;
    case 3: // query: a magnifier
        p.drawEllipse(QPointF(12, 12), 5, 5);
        p.drawLine(16, 16, 22, 22);
        break;
    case 4: // customers: a person
        p.drawEllipse(QPointF(14, 10), 4, 4);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // 0 to 180 * 16 is the upper half of the ellipse: the shoulders.
        p.drawArc(QRectF(7, 15, 14, 12), 0, 180 * 16);
        break;
    case 5: // reading: a meter dial
        p.drawEllipse(QPointF(14, 14), 8, 8);
        p.drawLine(14, 14, 19, 10);
        break;
    case 6: // meter change: two arrows
        p.drawLine(8, 11, 20, 11), p.drawLine(17, 8, 20, 11);
        p.drawLine(8, 18, 20, 18), p.drawLine(8, 18, 11, 21);
        break;
    case 7: // tiers: steps
        p.drawLine(7, 21, 12, 21), p.drawLine(12, 21, 12, 15), p.drawLine(12, 15, 17, 15);
        p.drawLine(17, 15, 17, 9), p.drawLine(17, 9, 22, 9);
        break;
    default: // exit: a door
        p.drawRect(QRectF(9, 7, 10, 15));
        p.drawPoint(16, 15);
        break;
    }
    return QIcon(pm);
}

} // namespace

Tmainform *mainform()
{
    return g_mainform;
}

void setMainform(Tmainform *form)
{
    g_mainform = form;
}

Tmainform::Tmainform(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(u"mainform"_s);
    setWindowTitle(u"Ketova自来水收费管理系统 V6.0版"_s);
    // Every window of the program, the children maximised into the menu bar included, shows the
    // program's icon rather than the toolkit's.
    installProgramIcon();
    setWindowIcon(programIcon());
    QFont f(u"AR PL UMing CN"_s, 9);
    setFont(f);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(u"MdiArea"_s);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The picture is a plain child of the viewport and belongs to no layout, so layoutBackground
    // has to size it by hand. It is lowered below to stay behind the working windows, which share
    // the same parent, and its event filter lets a click on the empty background reach
    // eventFilter.
    Image1 = new QLabel(m_mdi->viewport());
    Image1->setObjectName(u"Image1"_s);
    Image1->setScaledContents(true);
    Image1->installEventFilter(this);
    m_background = builtInBackground();
    Image1->setPixmap(m_background);
    Image1->lower();

    QWidget *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates Panel1, so it has to come before the panel is put into the layout. The buttons look
    // up their menu actions only when clicked, which is why the menus may be built later.
    buildToolPanel();
    layout->addWidget(Panel1);
    layout->addWidget(m_mdi, 1);
    setCentralWidget(central);

    buildMenus();
    buildStatusBar();

    // Both timers are set up here but not started. Each stops itself first when it fires, which
    // makes it a single shot: otherwise an update check or a modal window that keeps an event loop
    // running beyond the interval would be started again on top of itself.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        if (m_updateCheck)
            m_updateCheck();
    });
    Timerupfrm = new QTimer(this);
    Timerupfrm->setObjectName(u"Timerupfrm"_s);
    Timerupfrm->setInterval(300);
    connect(Timerupfrm, &QTimer::timeout, this, [this] {
        Timerupfrm->stop();
        ShowModalForm(u"Tupfrm"_s);
    });

    // Children of the MDI area are the working windows.
    WindowRegistry::instance().setChildHost([this](QWidget *w) {
        QMdiSubWindow *sub = m_mdi->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(w->windowIcon().isNull() ? programIcon() : w->windowIcon());
        // A working window may be deleted on its own rather than through its frame; closing the
        // frame then keeps an empty one from staying behind in the area.
        connect(w, &QObject::destroyed, sub, [sub] { sub->close(); });
        // The wish to open maximised travels as a dynamic property on the window, so it must be
        // set before the window reaches this host. Without the property toBool gives false and the
        // window opens at normal size.
        const bool maximized = w->property("tapbillMaximized").toBool();
        if (maximized)
            sub->showMaximized();
        else
            sub->show();
        w->show();
        // Done after showing, because only then have style and font reached the controls and the
        // size hints can be relied on. A maximised window fills the area anyway.
        if (!maximized)
            fitIntoWorkArea(sub);
        m_mdi->setActiveSubWindow(sub);
    });
    connect(&WindowRegistry::instance(), &WindowRegistry::registrationChanged, this, &Tmainform::refreshMenuStates);
    refreshMenuStates();
}

Tmainform::~Tmainform()
{
    // The registry outlives this window, and the installed host would otherwise go on using a
    // destroyed object.
    WindowRegistry::instance().setChildHost({});
}

// Turns the menu table into actions. Hidden items are created and keyed like the others, so
// menuAction finds them too.
void Tmainform::buildMenus()
{
    for (const MenuDef &menuDef : mainMenuDefinition()) {
        QMenu *menu = menuBar()->addMenu(menuDef.title);
        menu->setObjectName(menuDef.title);
        const bool isWindowMenu = menuDef.title == u"窗口(&W)"_s;
        for (const MenuItemDef &item : menuDef.items) {
            if (item.separatorBefore)
                menu->addSeparator();
            QAction *action = menu->addAction(item.text);
            action->setObjectName(item.className.isEmpty() ? item.text : item.className);
            action->setVisible(!item.hidden);
            // The key uses the title and text exactly as in the table, the "&" of a shortcut
            // included, as in "窗口(&W)/工具栏". Two items with the same text in one menu would share a
            // key, and the later one would replace the earlier.
            m_actions.insert(menuDef.title + u'/' + item.text, action);
            if (item.opener == MenuOpener::Action && (item.className == MenuAction::toolbar()
                                                      || item.className == MenuAction::statusbar())) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            // Only items that open a window follow the registry. Actions of the main window and
            // items that open nothing are left out, so refreshMenuStates never disables them.
            if (item.opener != MenuOpener::Action && item.opener != MenuOpener::Nothing)
                m_windowActions.append({action, item.className});
            // The item is captured by value, so the action does not depend on the loop variable or
            // on the table.
            connect(action, &QAction::triggered, this, [this, item] { runItem(item); });
        }
        if (isWindowMenu) {
            m_windowMenu = menu;
            // The separator divides the fixed items from the list of open windows, which
            // fillWindowMenu appends each time the menu is about to show.
            menu->addSeparator();
            connect(menu, &QMenu::aboutToShow, this, &Tmainform::fillWindowMenu);
        }
    }
}

void Tmainform::buildToolPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(51);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    struct Button
    {
        QString caption;
        QString menu;
        QString item;
        QString name;
    };
    // Menu and item must repeat the texts of the menu table character for character. With a text
    // that matches nothing the lookup gives null, the click does nothing and refreshMenuStates
    // keeps the button disabled.
    const QList<Button> buttons = {
        {u"前台收费"_s, u"水费与收费管理"_s, u"营业厅收费作业"_s, u"cmd_qtsf"_s},
        {u"未交管理"_s, u"水费与收费管理"_s, u"未交水费管理"_s, u"cmd_wjgl"_s},
        {u"已交管理"_s, u"水费与收费管理"_s, u"已交水费管理"_s, u"cmd_yjgl"_s},
        {u"水费查询"_s, u"水费与收费管理"_s, u"单个用户水费资料查询"_s, u"cmd_sfcx"_s},
        {u"用户档案"_s, u"用户资料管理"_s, u"用户档案资料管理"_s, u"cmd_yhda"_s},
        {u"手工抄表"_s, u"抄表管理"_s, u"手工输入抄表数据"_s, u"cmd_sgcb"_s},
        {u"换表管理"_s, u"用户资料管理"_s, u"换表记录管理"_s, u"cmd_hbgl"_s},
        {u"阶梯登记"_s, u"用户资料管理"_s, u"阶梯计费用户资料登记"_s, u"cmd_jtdj"_s},
    };
    int kind = 0;
    auto makeButton = [this](const QString &caption, const QString &name, int iconKind) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(toolIcon(iconKind));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(60, 44);
        return b;
    };
    for (const Button &button : buttons) {
        QToolButton *b = makeButton(button.caption, button.name, kind++);
        const QString menu = button.menu;
        const QString item = button.item;
        // Triggering the menu action instead of opening the window here keeps the opener and the
        // right code in one place, the menu table.
        connect(b, &QToolButton::clicked, this, [this, menu, item] {
            if (QAction *a = menuAction(menu, item))
                a->trigger();
        });
        m_toolButtons.append({b, menu + u'/' + item});
        row->addWidget(b);
        if (button.name == u"cmd_hbgl"_s)
            cmd_hbgl = b;
        else if (button.name == u"cmd_jtdj"_s)
            cmd_jtdj = b;
    }
    row->addStretch(1);
    // Runs the exit action directly and is not entered in m_toolButtons, so it stays usable
    // whatever windows are registered.
    QToolButton *exitButton = makeButton(u"退出"_s, u"cmd_exit"_s, 8);
    connect(exitButton, &QToolButton::clicked, this, [this] { runAction(MenuAction::exit()); });
    row->addWidget(exitButton);
}

void Tmainform::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(true);
    const int widths[] = {250, 150, 100, 240};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(StatusBar1);
        panel->setObjectName(u"StatusPanel%1"_s.arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The two middle panels have fixed widths; only the first and the last give way when the
        // window changes its size.
        if (i == 1 || i == 2) {
            panel->setFixedWidth(widths[i]);
            StatusBar1->addWidget(panel);
        } else {
            // The first panel takes the window's width minus 400 (applyStatusWidths), so the four together
            // are wider than the window: the last one is cut at the right edge instead of widening the
            // window. Neither holds the window at a width: the first may shrink to nothing, and it takes
            // the room before the last does.
            panel->setMinimumWidth(0);
            // For the first panel 250 is just a starting value, which applyStatusWidths replaces
            // at the first show or resize. The last one keeps its limit of 240.
            panel->setMaximumWidth(widths[i]);
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            StatusBar1->addWidget(panel, i == 0 ? 1000 : 1);
        }
        m_panels.append(panel);
    }
    m_panels[0]->setText(u"  自来水收费管理系统  ——  祝您工作愉快"_s);
    setStatusBar(StatusBar1);
}

QLabel *Tmainform::statusPanel(int index) const
{
    // QList::value answers nullptr for an index outside 0 to 3, so callers must be ready for null.
    return m_panels.value(index);
}

void Tmainform::setLoginDate(const QString &text)
{
    m_panels[2]->setText(text);
}

void Tmainform::setOperatorName(const QString &name)
{
    m_panels[3]->setText(u"操作员："_s + name);
}

void Tmainform::setBackgroundPicture(const QString &path)
{
    QPixmap pm;
    if (!path.isEmpty())
        pm.load(path);
    // An empty path and a file that cannot be loaded both leave the pixmap null, and both fall
    // back to the built-in picture.
    m_background = pm.isNull() ? builtInBackground() : pm;
    Image1->setPixmap(m_background);
    layoutBackground();
}

QAction *Tmainform::menuAction(const QString &menuTitle, const QString &itemText) const
{
    return m_actions.value(menuTitle + u'/' + itemText);
}

QAction *Tmainform::menuActionByText(const QString &itemText) const
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // Takes everything after the first slash, so an item text with a slash of its own stays
        // whole: "a/b/c" gives "b/c". The hash has no fixed order, so when two menus hold the same
        // text, which action comes back is undefined; use menuAction there.
        if (it.key().section(u'/', 1) == itemText)
            return it.value();
    }
    return nullptr;
}

// The menu actions are updated first because the buttons copy their enabled state from them.
void Tmainform::refreshMenuStates()
{
    const WindowRegistry &reg = WindowRegistry::instance();
    for (const auto &[action, className] : std::as_const(m_windowActions))
        action->setEnabled(reg.isRegistered(className));
    // A tool-panel button is usable exactly when the menu item it runs is.
    for (const auto &[button, key] : std::as_const(m_toolButtons)) {
        const QAction *action = m_actions.value(key);
        button->setEnabled(action && action->isEnabled());
    }
}

void Tmainform::runItem(const MenuItemDef &item)
{
    switch (item.opener) {
    case MenuOpener::ChildChecked:
        ShowChildFormChecked(item.className, item.rightCode);
        break;
    case MenuOpener::Child:
        ShowChildForm(item.className);
        break;
    case MenuOpener::ModalChecked:
        ShowModalFormChecked(item.className, 0, item.rightCode);
        break;
    case MenuOpener::Modal:
        ShowModalForm(item.className);
        break;
    case MenuOpener::Action:
        runAction(item.className);
        break;
    case MenuOpener::Nothing:
        break;
    }
}

void Tmainform::runAction(const QString &name)
{
    // Goes through closeEvent and so through its question; it does not end the program directly.
    if (name == MenuAction::exit()) {
        close();
    } else if (name == MenuAction::relogin()) {
        if (m_relogin)
            m_relogin();
    } else if (name == MenuAction::toolbar()) {
        // isVisible is also false while the main window itself is hidden, so the toggle is meant
        // for a window on screen. The tick is then set from the real state, because Qt has already
        // flipped the checkable action on its own before this runs. The status bar below works the
        // same way.
        Panel1->setVisible(!Panel1->isVisible());
        if (QAction *a = menuAction(u"窗口(&W)"_s, u"工具栏"_s))
            a->setChecked(Panel1->isVisible());
    } else if (name == MenuAction::statusbar()) {
        StatusBar1->setVisible(!StatusBar1->isVisible());
        if (QAction *a = menuAction(u"窗口(&W)"_s, u"状态栏"_s))
            a->setChecked(StatusBar1->isVisible());
    } else if (name == MenuAction::cascade()) {
        m_mdi->cascadeSubWindows();
    } else if (name == MenuAction::tile()) {
        m_mdi->tileSubWindows();
    }
}

void Tmainform::fillWindowMenu()
{
    // The entries of the last opening are taken out before new ones are added, so closed windows
    // disappear and open ones are not listed twice.
    for (QAction *a : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList();
    int n = 0;
    for (QMdiSubWindow *sub : windows) {
        // The title is filled in last, so a "%1" inside it stays as it is. The first window reads
        // "&1 title", which makes the digit its shortcut key.
        QAction *a = m_windowMenu->addAction(u"&%1 %2"_s.arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { m_mdi->setActiveSubWindow(sub); });
        m_windowListActions.append(a);
    }
}

void Tmainform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show needs this layout; later changes of size arrive through resizeEvent.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    applyStatusWidths();
    layoutBackground();
}

void Tmainform::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyStatusWidths();
    layoutBackground();
}

void Tmainform::applyStatusWidths()
{
    // In a window 1000 wide the first panel may take up to 600; with the fixed 150 and 100, about
    // 150 remain for the last panel. Below a width of 400 the limit is 0, never negative.
    if (!m_panels.isEmpty())
        m_panels[0]->setMaximumWidth(std::max(0, width() - 400));
}

void Tmainform::fitIntoWorkArea(QMdiSubWindow *sub)
{
    // The area sizes a new window by what it would like before it first shows, which can be less than
    // its layout needs once the style and the font have reached its controls: they would then lie on
    // one another. It opens at least as large as its layout needs, and otherwise no larger than the
    // work area and within it, so that none of it needs the area's scroll bars. (Before the main window
    // shows, the area has no size of its own yet.)
    const QSize area = m_mdi->isVisible() ? m_mdi->viewport()->size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    // The order matters: the window is cut to the area first and then raised to its least size, so
    // the layout's need wins over the area. With an area of 800x500, a window of 900x300 and a
    // least size of 400x350, the result is 800x350.
    const QSize size = sub->size().boundedTo(area).expandedTo(least);
    if (size != sub->size())
        sub->resize(size);
    // Moves the window back just far enough to lie inside: in the same example x = 100 becomes 0
    // and y = 200 becomes 150. A window larger than the area goes to 0, and the inner max keeps
    // the upper bound of std::clamp from falling below its lower one, which is not allowed.
    const QPoint at(std::clamp(sub->x(), 0, std::max(0, area.width() - size.width())),
                    std::clamp(sub->y(), 0, std::max(0, area.height() - size.height())));
    if (at != sub->pos())
        sub->move(at);
}

void Tmainform::layoutBackground()
{
    if (Image1 && m_mdi)
        Image1->setGeometry(m_mdi->viewport()->rect());
}

void Tmainform::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open and leaves everything untouched. With asking
    // switched off the question is skipped.
    if (m_askBeforeExit && !askYesNo(this, u"是否退出系统，确认吗？"_s)) {
        event->ignore();
        return;
    }
    event->accept();
    // Every open window goes with the main window, without further questions.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        // The inner widgets no longer delete themselves on closing; they stay children of their
        // frames and are destroyed along with them.
        if (QWidget *w = sub->widget())
            w->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    QMainWindow::closeEvent(event);
    // Queued, so that the application quits only after this close event has been handled
    // completely.
    if (qApp)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void Tmainform::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc belongs to the main window only while nothing inside a working window has the focus.
        QWidget *focus = QApplication::focusWidget();
        // Esc closes the program when the focus is nowhere, on the main window, on the area itself
        // or outside it, such as on a tool button. From inside a working window the event is
        // ignored instead, so Esc there cannot end the program.
        if (!focus || focus == this || !m_mdi->isAncestorOf(focus) || focus == m_mdi) {
            close();
            return;
        }
        event->ignore();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Tmainform::changeEvent(QEvent *event)
{
    // ActivationChange comes on losing the activation as well as on gaining it; the wait window is
    // put away only when this window becomes the active one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (Twaitform *w = waitform())
            w->Hide();
    }
    QMainWindow::changeEvent(event);
}

bool Tmainform::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the background also puts away the wait window. The event is not consumed and goes
    // on as usual.
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        if (Twaitform *w = waitform())
            w->Hide();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tapbill
