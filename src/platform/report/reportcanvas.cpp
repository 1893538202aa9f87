/*
 * Turns template fonts into printable ones and offers two receivers for a drawn page.
 * PainterCanvas converts millimetres to painter units with one factor, dpi / 25.4, and paints at
 * once. RecordingCanvas paints nothing: it appends an element per draw call, stamped with the page
 * the latest beginPage announced, so beginPage has to come before a page's drawing. Its query
 * methods then filter that list.
 */
#include "platform/report/reportcanvas.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {
const QString kSong = u"AR PL UMing CN"_s;
const QString kHei = u"WenQuanYi Micro Hei"_s;
} // namespace

QString reportFontFamily(const QString &family)
{
    // A name has to match a whole entry, ignoring case: "simsun" is mapped, while "SimSun Bold"
    // passes through unchanged.
    static const QStringList song{u"宋体"_s, u"新宋体"_s, u"SimSun"_s, u"NSimSun"_s, u"仿宋"_s, u"仿宋_GB2312"_s,
                                  u"FangSong"_s, u"楷体"_s, u"楷体_GB2312"_s, u"KaiTi"_s, u"隶书"_s, u"LiSu"_s};
    static const QStringList hei{u"黑体"_s, u"SimHei"_s, u"微软雅黑"_s, u"Microsoft YaHei"_s, u"幼圆"_s, u"YouYuan"_s};
    if (family.isEmpty())
        return kSong;
    for (const auto &s : song) {
        if (family.compare(s, Qt::CaseInsensitive) == 0)
            return kSong;
    }
    for (const auto &h : hei) {
        if (family.compare(h, Qt::CaseInsensitive) == 0)
            return kHei;
    }
    return family;
}

QFont reportQFont(const ReportFont &font)
{
    const QString family = reportFontFamily(font.family);
    QFont f(family);
    f.setFamilies({family, kSong, kHei});
    // Qt rejects point sizes of zero or less, so such a size becomes 10 points.
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

PainterCanvas::PainterCanvas(QPainter *painter, double dpi, FontSizing sizing)
    : m_painter(painter)
    , m_scale(dpi / 25.4)
    , m_sizing(sizing)
{
}

void PainterCanvas::beginPage(int, const QSizeF &)
{
}

QRectF PainterCanvas::toDevice(const QRectF &mm) const
{
    return QRectF(mm.x() * m_scale, mm.y() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
}

QPointF PainterCanvas::toDevice(const QPointF &mm) const
{
    return mm * m_scale;
}

// The reference points into m_fonts, and a later append may move the list, so use it before the
// next call.
const QFont &PainterCanvas::fontFor(const ReportFont &font)
{
    for (const auto &f : m_fonts) {
        if (f.first == font)
            return f.second;
    }
    QFont f = reportQFont(font);
    // Points become units through dpi / 72: 10 points at 254 dpi is 35.28, rounded to 35. Qt takes
    // only whole pixel sizes above zero, hence the lower bound of 1.
    if (m_sizing == FontSizing::ScaledFonts)
        f.setPixelSize(qMax(1, qRound(font.size * m_scale * 25.4 / 72.0)));
    m_fonts.append({font, f});
    return m_fonts.last().second;
}

void PainterCanvas::drawText(const QRectF &rect, const QString &text, const ReportFont &font, int flags,
                             const QColor &color)
{
    if (text.isEmpty())
        return;
    m_painter->setFont(fontFor(font));
    m_painter->setPen(color);
    m_painter->drawText(toDevice(rect), flags, text);
}

void PainterCanvas::drawLine(const QPointF &from, const QPointF &to, double widthMm, const QColor &color)
{
    QPen pen(color);
    // Negative widths become 0, which Qt draws as a line one pixel wide.
    pen.setWidthF(qMax(0.0, widthMm) * m_scale);
    pen.setCapStyle(Qt::SquareCap);
    m_painter->setPen(pen);
    m_painter->drawLine(toDevice(from), toDevice(to));
}

void PainterCanvas::drawRect(const QRectF &rect, double widthMm, const QColor &pen, const QColor &fill)
{
    // The fill goes first so that it doesn't cover the inner half of the border.
    if (fill.isValid())
        m_painter->fillRect(toDevice(rect), fill);
    if (widthMm > 0 && pen.isValid()) {
        QPen p(pen);
        p.setWidthF(widthMm * m_scale);
        p.setJoinStyle(Qt::MiterJoin);
        m_painter->setPen(p);
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(toDevice(rect));
    }
}

void PainterCanvas::drawImage(const QRectF &rect, const QImage &image, bool keepAspect)
{
    if (image.isNull())
        return;
    QRectF target = toDevice(rect);
    if (keepAspect) {
        // The picture is fitted and centred: 200 x 100 pixels in a 40 x 40 target gives 40 x 20,
        // starting 10 units below the target's top.
        const QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    m_painter->drawImage(target, image);
}

void RecordingCanvas::beginPage(int pageNumber, const QSizeF &paperMm)
{
    m_page = pageNumber;
    // Page numbers start at 1. Skipped pages get empty sizes, so starting with page 3 makes a list
    // of three.
    while (m_pageSizes.size() < pageNumber)
        m_pageSizes.append(QSizeF());
    m_pageSizes[pageNumber - 1] = paperMm;
}

void RecordingCanvas::drawText(const QRectF &rect, const QString &text, const ReportFont &font, int flags,
                               const QColor &)
{
    m_elements.append({Element::Text, m_page, rect, text, font, flags});
}

void RecordingCanvas::drawLine(const QPointF &from, const QPointF &to, double, const QColor &)
{
    // The rectangle isn't normalized: a line drawn leftwards or upwards keeps a negative width or
    // height, and so its direction.
    m_elements.append({Element::Line, m_page, QRectF(from, to), {}, {}, 0});
}

void RecordingCanvas::drawRect(const QRectF &rect, double, const QColor &, const QColor &)
{
    m_elements.append({Element::Rect, m_page, rect, {}, {}, 0});
}

void RecordingCanvas::drawImage(const QRectF &rect, const QImage &, bool)
{
    m_elements.append({Element::Image, m_page, rect, {}, {}, 0});
}

QList<RecordingCanvas::Element> RecordingCanvas::texts(int page) const
{
    QList<Element> list;
    for (const auto &e : m_elements) {
        if (e.kind == Element::Text && (page == 0 || e.page == page))
            list.append(e);
    }
    return list;
}

QStringList RecordingCanvas::textStrings(int page) const
{
    QStringList list;
    for (const auto &e : texts(page))
        list.append(e.text);
    return list;
}

const RecordingCanvas::Element *RecordingCanvas::findText(const QString &text, int page) const
{
    // The returned pointer leads into m_elements and is good only until the next draw call or
    // clear().
    for (const auto &e : m_elements) {
        if (e.kind == Element::Text && e.text == text && (page == 0 || e.page == page))
            return &e;
    }
    return nullptr;
}

void RecordingCanvas::clear()
{
    m_elements.clear();
    m_pageSizes.clear();
    m_page = 0;
}

} // namespace tapbill
