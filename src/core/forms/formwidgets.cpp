/*
 * Paints the tool-button images in code and supplies the buttons, tool bar and status bar that the
 * windows are built from. A button asks toolImage() for its index, which paints the picture on
 * first use through paintImage() and keeps the icon for later buttons. The tool bar remembers a
 * button style and minimum size and applies them to the buttons it holds and to those added
 * afterwards. The status bar is a row of labels addressed by index, and an index out of range is
 * tolerated.
 */
#include "core/forms/formwidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>

namespace tapbill {

namespace {

// Sizes the icon cache and bounds the index in toolImage(), so it has to grow with the switch in
// paintImage(); an index at or above it gets an empty icon.
constexpr int kImageCount = 12;
// The coordinates in the drawing functions are pixels on this 32 by 32 canvas, with y growing
// downwards; changing it alone would not scale the pictures.
constexpr int kCanvas = 32; // drawn large, scaled down by the icon engine

// Draws a sheet with its top right corner folded over, the fold being 30% of the width. For the 19
// wide sheet of drawNew() that is 5.7, so the cut runs from x = 19.3 on the top edge to y = 8.7 on
// the right edge. The painter's pen and brush stay changed, so callers set their own afterwards.
void page(QPainter &p, const QRectF &r, const QColor &fill = Qt::white)
{
    QPainterPath path;
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(QColor(0x55, 0x60, 0x70), 1.6));
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Draws a filled triangle whose point is at `tip`. At 0 degrees it points right, and angles turn
// clockwise, so 180 points left. A size of 6 puts the back corners 6 behind the tip and 4.2 to
// either side. The painter's state is saved and restored, so the caller's pen and brush survive.
void arrowHead(QPainter &p, QPointF tip, qreal angleDegrees, qreal size, const QColor &color)
{
    p.save();
    p.translate(tip);
    p.rotate(angleDegrees);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-size, -size * 0.7);
    head.lineTo(-size, size * 0.7);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(head);
    p.restore();
}

void drawReturn(QPainter &p)
{
    // A door with an arrow leaving through it.
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 1.6));
    p.setBrush(QColor(0xc8, 0x96, 0x5a));
    p.drawRect(QRectF(15, 4, 13, 24));
    p.setBrush(QColor(0x6b, 0x4a, 0x2b));
    p.drawEllipse(QPointF(18.5, 16.5), 1.3, 1.3);
    const QColor green(0x1f, 0x8a, 0x3b);
    p.setPen(QPen(green, 3.5, Qt::SolidLine, Qt::RoundCap));
    // The shaft ends at x = 6, inside the head that spans x = 2 to 8, so no gap shows between
    // them.
    p.drawLine(QPointF(13, 16), QPointF(6, 16));
    arrowHead(p, QPointF(2, 16), 180, 6, green);
}

void drawNew(QPainter &p)
{
    page(p, QRectF(6, 3, 19, 25));
    const QColor star(0xf2, 0xb2, 0x05);
    p.setPen(QPen(star.darker(130), 1));
    p.setBrush(star);
    QPainterPath s;
    const QPointF c(23, 23);
    // Ten points 36 degrees apart, alternating between radius 7.5 and 3, make a five-pointed star.
    // Subtracting 90 puts the first one straight up, at (23, 15.5).
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2) ? 3.0 : 7.5;
        const qreal a = (i * 36 - 90) * M_PI / 180.0;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i ? s.lineTo(pt) : s.moveTo(pt);
    }
    s.closeSubpath();
    p.drawPath(s);
}

void drawEdit(QPainter &p)
{
    page(p, QRectF(4, 3, 19, 25));
    p.save();
    // The pencil is drawn upright around the origin and turned 45 degrees clockwise, so its point
    // at (0, 11) lands near (11, 26), at the lower left of the sheet.
    p.translate(19, 18);
    p.rotate(45);
    p.setPen(QPen(QColor(0x7a, 0x55, 0x10), 1.2));
    p.setBrush(QColor(0xf4, 0xc4, 0x30));
    p.drawRect(QRectF(-3, -13, 6, 18));
    p.setBrush(QColor(0xf0, 0xd8, 0xb0));
    QPainterPath tip;
    tip.moveTo(-3, 5);
    tip.lineTo(3, 5);
    tip.lineTo(0, 11);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setBrush(QColor(0xe0, 0x70, 0x80));
    p.drawRect(QRectF(-3, -16, 6, 3));
    p.restore();
}

// Painted back to front: the disk with its cut corner, then the shutter with its slot, then the
// label, each covering what lies beneath.
void drawSave(QPainter &p)
{
    const QColor body(0x2c, 0x5d, 0xa8);
    p.setPen(QPen(body.darker(140), 1.4));
    p.setBrush(body);
    QPainterPath disk;
    disk.moveTo(4, 4);
    disk.lineTo(24, 4);
    disk.lineTo(28, 8);
    disk.lineTo(28, 28);
    disk.lineTo(4, 28);
    disk.closeSubpath();
    p.drawPath(disk);
    p.setBrush(QColor(0xe8, 0xec, 0xf2));
    p.drawRect(QRectF(9, 4, 13, 9));
    p.setBrush(body.darker(130));
    p.drawRect(QRectF(17, 6, 3, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 17, 16, 11));
}

void drawCancel(QPainter &p)
{
    // A curved arrow turning back: undo what was typed.
    const QColor c(0xd3, 0x5a, 0x12);
    p.setPen(QPen(c, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(10, 12);
    arc.cubicTo(QPointF(22, 6), QPointF(30, 16), QPointF(24, 24));
    arc.lineTo(16, 27);
    p.drawPath(arc);
    // 195 degrees points left and slightly up; the curve's start at (10, 12) is hidden under the
    // head.
    arrowHead(p, QPointF(4, 13), 195, 8, c);
}

void drawDelete(QPainter &p)
{
    const QColor red(0xc6, 0x1f, 0x1f);
    p.setPen(QPen(red, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
}

void drawPrint(QPainter &p)
{
    // The order gives the depth: the printer's body covers the foot of this sheet, and the printed
    // sheet is then drawn over the body.
    page(p, QRectF(9, 2, 14, 12));
    p.setPen(QPen(QColor(0x44, 0x4c, 0x58), 1.4));
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 20, 14, 9));
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0xb8, 0x4a));
    p.drawEllipse(QPointF(25, 16), 1.6, 1.6);
}

void drawRefresh(QPainter &p)
{
    const QColor c(0x1f, 0x8a, 0x3b);
    p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF r(6, 6, 20, 20);
    // drawArc() takes sixteenths of a degree, counter-clockwise from three o'clock. The arcs run
    // from 30 to 170 and from 210 to 350 degrees, leaving two gaps of 40 degrees; the arrow heads
    // sit near the starts of the arcs.
    p.drawArc(r, 30 * 16, 140 * 16);
    p.drawArc(r, 210 * 16, 140 * 16);
    arrowHead(p, QPointF(24.6, 10.0), 125, 6, c);
    arrowHead(p, QPointF(7.4, 22.0), -55, 6, c);
}

void drawFind(QPainter &p)
{
    p.setPen(QPen(QColor(0x3a, 0x3a, 0x3a), 3));
    p.setBrush(QColor(0xcf, 0xe6, 0xf7));
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 5, Qt::SolidLine, Qt::RoundCap));
    // Drawn after the lens so that the handle's round end overlaps the rim.
    p.drawLine(QPointF(19.5, 19.5), QPointF(27, 27));
}

void drawSelect(QPainter &p)
{
    const QColor c(0x1f, 0x8a, 0x3b);
    p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(5, 17);
    tick.lineTo(13, 25);
    tick.lineTo(27, 7);
    p.drawPath(tick);
}

void drawExport(QPainter &p)
{
    page(p, QRectF(3, 3, 18, 24));
    const QColor c(0x2c, 0x5d, 0xa8);
    p.setPen(QPen(c, 3.5, Qt::SolidLine, Qt::RoundCap));
    // The shaft starts on the sheet and crosses its right edge at x = 21, so the arrow seems to
    // leave the page.
    p.drawLine(QPointF(12, 18), QPointF(24, 18));
    arrowHead(p, QPointF(30, 18), 0, 7, c);
}

void drawFilter(QPainter &p)
{
    p.setPen(QPen(QColor(0x44, 0x4c, 0x58), 1.6));
    p.setBrush(QColor(0x6f, 0xa8, 0xdc));
    QPainterPath funnel;
    funnel.moveTo(4, 5);
    funnel.lineTo(28, 5);
    funnel.lineTo(18, 17);
    funnel.lineTo(18, 27);
    funnel.lineTo(14, 24);
    funnel.lineTo(14, 17);
    funnel.closeSubpath();
    p.drawPath(funnel);
}

QIcon paintImage(int index)
{
    QPixmap pm(kCanvas, kCanvas);
    // A new pixmap's contents are undefined, so it is cleared first; what is not painted stays
    // transparent.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case ImgReturn: drawReturn(p); break;
    case ImgNew: drawNew(p); break;
    case ImgEdit: drawEdit(p); break;
    case ImgSave: drawSave(p); break;
    case ImgCancel: drawCancel(p); break;
    case ImgDelete: drawDelete(p); break;
    case ImgPrint: drawPrint(p); break;
    case ImgRefresh: drawRefresh(p); break;
    case ImgFind: drawFind(p); break;
    case ImgSelect: drawSelect(p); break;
    case ImgExport: drawExport(p); break;
    case ImgFilter: drawFilter(p); break;
    // An index without a drawing gives a blank transparent icon, not a null one, so toolImage()
    // caches it like the others.
    default: break;
    }
    // The painter has to let go of the pixmap before the icon is made from it.
    p.end();
    return QIcon(pm);
}

} // namespace

int toolImageCount()
{
    return kImageCount;
}

// Gives the icon for an index, painting it at the first request. A null entry in the static array
// means not painted yet. As it draws on a QPixmap, it needs the running GUI application and
// belongs on the GUI thread.
QIcon toolImage(int index)
{
    if (index < 0 || index >= kImageCount)
        return {};
    static std::array<QIcon, kImageCount> images;
    if (images[index].isNull())
        images[index] = paintImage(index);
    return images[index];
}

ImageToolButton::ImageToolButton(QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    // A click does not take the keyboard focus, so the editor being typed in keeps it and no focus
    // change is reported.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(20, 20));
}

ImageToolButton::ImageToolButton(const QString &text, int imageIndex, QWidget *parent)
    : ImageToolButton(parent)
{
    setText(text);
    setImageIndex(imageIndex);
}

// An index outside the image range removes the icon, though the number is still remembered.
void ImageToolButton::setImageIndex(int index)
{
    m_imageIndex = index;
    setIcon(toolImage(index));
}

FlatToolBar::FlatToolBar(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(1);
    // This stretch stays the last item and keeps the buttons to the left; addWidget() relies on it
    // being there.
    m_layout->addStretch(1);
}

void FlatToolBar::setButtonStyle(Qt::ToolButtonStyle style)
{
    m_style = style;
    // Restyles what is already on the bar; the stretch has no widget and is passed over.
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget *w = m_layout->itemAt(i)->widget())
            styleButton(w);
}

void FlatToolBar::setButtonMinimumSize(const QSize &size)
{
    m_minimum = size;
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget *w = m_layout->itemAt(i)->widget())
            styleButton(w);
}

// Affects tool buttons alone, so separators and other widgets keep their own look. While m_minimum
// is an invalid size, the button's own minimum is left as it is.
void FlatToolBar::styleButton(QWidget *widget)
{
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        button->setToolButtonStyle(m_style);
        if (m_minimum.isValid())
            button->setMinimumSize(m_minimum);
    }
}

void FlatToolBar::addWidget(QWidget *widget)
{
    // Before the closing stretch.
    m_layout->insertWidget(m_layout->count() - 1, widget);
    styleButton(widget);
}

// Puts `widget` directly in front of `before`. When that is null or not on this bar, indexOf() has
// no position to give and the widget goes to the end, ahead of the stretch.
void FlatToolBar::insertWidget(QWidget *before, QWidget *widget)
{
    const int at = before ? m_layout->indexOf(before) : -1;
    if (at < 0) {
        addWidget(widget);
        return;
    }
    m_layout->insertWidget(at, widget);
    styleButton(widget);
}

QFrame *FlatToolBar::addSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    addWidget(line);
    return line;
}

PanelStatusBar::PanelStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

// Rebuilds the panels from nothing: the old labels are deleted, so their texts are lost and
// pointers obtained from panel() must not be kept across a call. With widths 120, 100 and 50, the
// first two panels are fixed, and the third is at least 50 wide and takes the spare width.
void PanelStatusBar::setPanelWidths(const QList<int> &widths)
{
    qDeleteAll(m_panels);
    m_panels.clear();
    for (int i = 0; i < widths.size(); ++i) {
        auto *label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setObjectName(QStringLiteral("panel%1").arg(i));
        const bool last = i == widths.size() - 1;
        if (last)
            label->setMinimumWidth(widths.at(i));
        else
            label->setFixedWidth(widths.at(i));
        addWidget(label, last ? 1 : 0);
        m_panels.append(label);
    }
}

// Returns null for an index outside the panels; the text functions build on that, reading an empty
// string and ignoring a write.
QLabel *PanelStatusBar::panel(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index) : nullptr;
}

QString PanelStatusBar::panelText(int index) const
{
    const QLabel *label = panel(index);
    return label ? label->text() : QString();
}

void PanelStatusBar::setPanelText(int index, const QString &text)
{
    if (QLabel *label = panel(index))
        label->setText(text);
}

} // namespace tapbill
