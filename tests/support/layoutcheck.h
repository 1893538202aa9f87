#pragma once

// What the operator sees of a window: each control's rectangle, the part of it that shows, and the
// faults a cramped layout makes: a box or button cut off at an edge, squeezed to nothing, lying on
// another, or off the screen.
//
//     const QStringList faults = test::layoutFaults(dialog, dialog->screen()->availableGeometry());
//     QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace tapbill::test {

using namespace Qt::StringLiterals;

// Lets layouts, resizes and deferred work run.
inline void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// A widget's rectangle in its top-level window.
inline QRect whole(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// What of a widget shows: its rectangle cut by every widget it lies in, up to the top-level window (not
// beyond: a dialog's parent lies elsewhere).
inline QRect shown(const QWidget *w)
{
    QRect r = whole(w);
    for (const QWidget *c = w; !c->isWindow() && c->parentWidget(); c = c->parentWidget())
        r &= whole(c->parentWidget());
    return r;
}

inline QString rectText(const QRect &r)
{
    return u"%1,%2 %3×%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline QString where(const QString &name, const QWidget *w)
{
    return u"%1 at %2 shows %3"_s.arg(name, rectText(whole(w)), rectText(shown(w)));
}

// Whether the area's horizontal scroll bar can be moved so that `c` shows whole.
inline bool reachable(QScrollArea *area, QWidget *c)
{
    QScrollBar *bar = area->horizontalScrollBar();
    for (int at = bar->minimum(); at <= bar->maximum(); ++at) {
        bar->setValue(at);
        if (shown(c) == whole(c))
            return true;
    }
    return false;
}

inline QScrollArea *scrollAreaOf(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            return area;
    return nullptr;
}

// --- the controls of a window

// Boxes and lists whose inner widgets (a combo box's line edit, a spin box's arrows, a grid's open
// editor, a tab bar's scroll buttons) are parts of them rather than controls of the window.
inline bool isCompound(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTabBar *>(w)
        || qobject_cast<const QScrollBar *>(w) || qobject_cast<const QCalendarWidget *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

// Lists and text areas: they may shrink to the room left, but must show.
inline bool isArea(const QWidget *w)
{
    return qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

// What the operator reads or works: input boxes, buttons, ticks, lists, and labels that say something.
inline bool isControl(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().trimmed().isEmpty();
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) || isArea(w);
}

// The visible controls of `window` (a part of a compound control is not one of its own).
inline QList<QWidget *> visibleControls(const QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || !isControl(w) || w->objectName().startsWith(u"qt_"_s))
            continue;
        // A part of a compound control, or a control kept out of sight on purpose (in a container that
        // may not grow beyond nothing: a focus relay).
        bool part = false;
        bool unseen = w->maximumWidth() == 0 || w->maximumHeight() == 0;
        for (const QWidget *p = w->parentWidget(); p && p != window && !part && !unseen; p = p->parentWidget()) {
            part = isCompound(p);
            unseen = p->maximumWidth() == 0 || p->maximumHeight() == 0;
        }
        if (!part && !unseen)
            controls.append(w);
    }
    return controls;
}

// A control as a failure names it: its object name, or its kind and its text.
inline QString describe(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return text.isEmpty() ? name : u"%1 「%2」"_s.arg(name, text);
}

// The width the text of a caption or a button takes on one line (its widest line); 0 for other controls,
// for rich text and for captions that wrap.
inline int textWidth(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return 0;
        text = label->text();
    } else if (auto *button = qobject_cast<const QAbstractButton *>(w)) {
        auto *tool = qobject_cast<const QToolButton *>(w);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return 0;
        text = button->text();
    }
    // The mnemonic's marker is not drawn ("&&" draws one "&").
    text.replace(u"&&"_s, u"\x01"_s).remove(u'&').replace(u'\x01', u'&');
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// The width a caption's or a button's text has: the label's contents, the button less its picture or
// tick, at the most generous (a style's own margins come on top).
inline int textRoom(const QWidget *w)
{
    if (qobject_cast<const QLabel *>(w))
        return w->contentsRect().width();
    auto *button = qobject_cast<const QAbstractButton *>(w);
    if (!button)
        return w->width();
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        const bool check = qobject_cast<const QCheckBox *>(w);
        return w->width() - w->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth)
            - w->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing);
    }
    if (button->icon().isNull())
        return w->width();
    if (auto *tool = qobject_cast<const QToolButton *>(w); tool && tool->toolButtonStyle() != Qt::ToolButtonTextBesideIcon)
        return w->width();
    return w->width() - button->iconSize().width();
}

// The faults of `controls` (of one window) as they now lie: each one squeezed to nothing, cut off by
// the widgets it lies in (the window's edge, a scrolled area, the main window's work area), narrower
// than its text, a list too small to show a line, lying on another control, or, when `screen` is
// given, not wholly on it (in global coordinates). An empty list when everything shows whole.
inline QStringList layoutFaults(const QList<QWidget *> &controls, const QRect &screen = {})
{
    QStringList faults;
    QList<QRect> seen;
    for (QWidget *c : controls) {
        const QRect all = whole(c);
        const QRect part = shown(c);
        seen.append(part);
        if (all.isEmpty()) {
            faults << u"%1 squeezed to nothing at %2"_s.arg(describe(c), rectText(all));
            continue;
        }
        if (part != all)
            faults << u"%1 cut off: at %2 shows %3"_s.arg(describe(c), rectText(all), rectText(part));
        const QRect global(c->mapToGlobal(QPoint(0, 0)), c->size());
        if (!screen.isEmpty() && !screen.contains(global))
            faults << u"%1 off the %2×%3 screen at %4"_s.arg(describe(c)).arg(screen.width()).arg(screen.height())
                          .arg(rectText(global));
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(c); area && isArea(c)) {
            const QSize room = area->viewport()->size();
            const int line = c->fontMetrics().height();
            if (room.width() < line || room.height() < line)
                faults << u"%1 too small to show a line: its rows have %2"_s.arg(describe(c), rectText(QRect(QPoint(), room)));
        }
        if (const int needs = textWidth(c); needs > textRoom(c))
            faults << u"%1 narrower than its text: %2 wide, the text needs %3"_s.arg(describe(c)).arg(textRoom(c))
                          .arg(needs);
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget *a = controls[i];
            QWidget *b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (seen[i].intersects(seen[j]))
                faults << u"%1 lies on %2: %3 | %4"_s.arg(describe(a), describe(b), rectText(seen[i]), rectText(seen[j]));
        }
    }
    return faults;
}

inline QStringList layoutFaults(const QWidget *window, const QRect &screen = {})
{
    return layoutFaults(visibleControls(window), screen);
}

} // namespace tapbill::test
