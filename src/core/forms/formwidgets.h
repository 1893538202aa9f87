#pragma once

#include <QFrame>
#include <QIcon>
#include <QStatusBar>
#include <QToolButton>

class QHBoxLayout;
class QLabel;

namespace tapbill {

// The shared tool-bar pictures of the office windows. The index is part of what windows rely on:
// descendants tell a toggled button's state by its picture (3 means Save).
enum ToolImage {
    ImgReturn = 0,
    ImgNew = 1,
    ImgEdit = 2,
    ImgSave = 3,
    ImgCancel = 4,
    ImgDelete = 5,
    ImgPrint = 6,
    ImgRefresh = 7,
    ImgFind = 8,
    ImgSelect = 9,
    ImgExport = 10,
    ImgFilter = 11,
};
int toolImageCount();
// The picture of an index (an empty icon outside 0..toolImageCount()-1).
QIcon toolImage(int index);

// A flat tool-bar button showing one picture of the shared list; imageIndex() tells which.
// It never takes the keyboard focus, so clicking it leaves the focus in the editor the operator used.
class ImageToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ImageToolButton(QWidget *parent = nullptr);
    ImageToolButton(const QString &text, int imageIndex, QWidget *parent = nullptr);

    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

private:
    int m_imageIndex = -1;
};

// A row of tool buttons. Unlike QToolBar it leaves its widgets' visibility alone, so a window may hide
// a button with setVisible(false) as it would any other control.
class FlatToolBar : public QFrame
{
    Q_OBJECT
public:
    explicit FlatToolBar(QWidget *parent = nullptr);

    // Captions under the pictures (code tables) or beside them (lists).
    void setButtonStyle(Qt::ToolButtonStyle style);
    Qt::ToolButtonStyle buttonStyle() const { return m_style; }
    // The smallest size of every button (later buttons too).
    void setButtonMinimumSize(const QSize &size);

    void addWidget(QWidget *widget);
    // Inserts before `before` (at the end when it is not on the bar).
    void insertWidget(QWidget *before, QWidget *widget);
    QFrame *addSeparator();

private:
    void styleButton(QWidget *widget);
    QHBoxLayout *m_layout;
    Qt::ToolButtonStyle m_style = Qt::ToolButtonTextUnderIcon;
    QSize m_minimum;
};

// A status bar of fixed-width panels, each a label addressed by its index.
class PanelStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit PanelStatusBar(QWidget *parent = nullptr);

    // Replaces the panels: one per width (pixels); the last one also takes the spare room.
    void setPanelWidths(const QList<int> &widths);
    int panelCount() const { return int(m_panels.size()); }
    QLabel *panel(int index) const;
    QString panelText(int index) const;
    void setPanelText(int index, const QString &text);

private:
    QList<QLabel *> m_panels;
};

} // namespace tapbill
