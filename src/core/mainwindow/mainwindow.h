#pragma once

#include "core/mainwindow/menutable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;

namespace tapbill {

// The program's main window: an MDI frame whose menu and tool panel open every working window, whose
// status bar shows the login date and the operator, and which asks before the program ends.
class Tmainform : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tmainform(QWidget *parent = nullptr);
    ~Tmainform() override;

    QMdiArea *mdiArea() const { return m_mdi; }

    // Status-bar panels 0..3.
    QLabel *statusPanel(int index) const;
    void setLoginDate(const QString &text);   // third panel
    void setOperatorName(const QString &name); // fourth panel: "操作员：" + name

    // The background picture (the built-in one when the path is empty or unreadable).
    void setBackgroundPicture(const QString &path);

    // The menu action of an item, by menu title and item text (for tests and for the tool panel).
    QAction *menuAction(const QString &menuTitle, const QString &itemText) const;
    QAction *menuActionByText(const QString &itemText) const;

    // Hooks the other areas of the core install: the login dialog for 重新登录 and the start of the
    // update check that Timer1 fires.
    void setReloginHandler(std::function<void()> handler) { m_relogin = std::move(handler); }
    void setUpdateCheckStarter(std::function<void()> starter) { m_updateCheck = std::move(starter); }

    // Re-reads which windows are registered: items of unregistered windows are disabled, and so are the
    // tool-panel buttons that run them.
    void refreshMenuStates();

    // Whether closing asks first; start-up and tests may switch it off for a quiet shutdown.
    void setAskBeforeExit(bool ask) { m_askBeforeExit = ask; }

    QFrame *Panel1;
    QLabel *Image1;
    QStatusBar *StatusBar1;
    QTimer *Timer1;
    QTimer *Timerupfrm;
    QToolButton *cmd_hbgl;
    QToolButton *cmd_jtdj;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolPanel();
    void buildStatusBar();
    void runItem(const MenuItemDef &item);
    void runAction(const QString &name);
    void fillWindowMenu();
    void applyStatusWidths();
    void fitIntoWorkArea(QMdiSubWindow *sub);
    void layoutBackground();

    QMdiArea *m_mdi = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    QHash<QString, QAction *> m_actions; // "menu/item" → action
    QList<QPair<QAction *, QString>> m_windowActions; // action → class name it opens
    QList<QPair<QToolButton *, QString>> m_toolButtons; // tool-panel button → "menu/item" it runs
    QList<QLabel *> m_panels;
    QPixmap m_background;
    std::function<void()> m_relogin;
    std::function<void()> m_updateCheck;
    bool m_askBeforeExit = true;
    bool m_shownOnce = false;
};

// The main window of the run (nullptr before start-up made it).
Tmainform *mainform();
void setMainform(Tmainform *form);

} // namespace tapbill
