#pragma once

#include "platform/report/reporttemplate.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace tapbill {

// The font a template's font prints with: the office's Windows family names map to the CJK fonts
// installed here ("宋体" → "AR PL UMing CN", "黑体" and the sans families → "WenQuanYi Micro Hei"), and
// every font falls back to both, so Chinese never prints as empty boxes.
QFont reportQFont(const ReportFont &font);
QString reportFontFamily(const QString &family);

// Where the engine draws a page. Coordinates are millimetres from the paper's top left corner.
class ReportCanvas
{
public:
    virtual ~ReportCanvas() = default;
    virtual void beginPage(int pageNumber, const QSizeF &paperMm) = 0;
    virtual void endPage() { }
    // `flags`: Qt::Alignment | Qt::TextWordWrap. The text is kept inside its rectangle.
    virtual void drawText(const QRectF &rect, const QString &text, const ReportFont &font, int flags,
                          const QColor &color) = 0;
    virtual void drawLine(const QPointF &from, const QPointF &to, double widthMm, const QColor &color) = 0;
    virtual void drawRect(const QRectF &rect, double widthMm, const QColor &pen, const QColor &fill) = 0;
    virtual void drawImage(const QRectF &rect, const QImage &image, bool keepAspect) = 0;
};

// Paints on any QPainter device (printer, PDF writer, image, widget) whose resolution is `dpi`.
// Fonts are made once per template font and kept.
class PainterCanvas : public ReportCanvas
{
public:
    // DeviceFonts: point sizes as the device's own resolution makes them (printers, PDF, images).
    // ScaledFonts: fonts sized by `dpi` itself, for painters whose coordinates are scaled (the
    // designer's page, where the screen's resolution says nothing about the scene's units).
    enum class FontSizing { DeviceFonts, ScaledFonts };
    PainterCanvas(QPainter *painter, double dpi, FontSizing sizing = FontSizing::DeviceFonts);
    void beginPage(int pageNumber, const QSizeF &paperMm) override;
    void drawText(const QRectF &rect, const QString &text, const ReportFont &font, int flags,
                  const QColor &color) override;
    void drawLine(const QPointF &from, const QPointF &to, double widthMm, const QColor &color) override;
    void drawRect(const QRectF &rect, double widthMm, const QColor &pen, const QColor &fill) override;
    void drawImage(const QRectF &rect, const QImage &image, bool keepAspect) override;

private:
    QRectF toDevice(const QRectF &mm) const;
    QPointF toDevice(const QPointF &mm) const;
    const QFont &fontFor(const ReportFont &font);

    QPainter *m_painter;
    double m_scale; // device pixels per millimetre
    FontSizing m_sizing;
    QList<QPair<ReportFont, QFont>> m_fonts;
};

// Records what was drawn where, so tests can read a printed page without a printer.
class RecordingCanvas : public ReportCanvas
{
public:
    struct Element
    {
        enum Kind { Text, Line, Rect, Image };
        Kind kind = Text;
        int page = 0;       // 1-based
        QRectF rect;        // mm; lines: from topLeft to bottomRight
        QString text;
        ReportFont font;
        int flags = 0;
    };

    void beginPage(int pageNumber, const QSizeF &paperMm) override;
    void drawText(const QRectF &rect, const QString &text, const ReportFont &font, int flags,
                  const QColor &color) override;
    void drawLine(const QPointF &from, const QPointF &to, double widthMm, const QColor &color) override;
    void drawRect(const QRectF &rect, double widthMm, const QColor &pen, const QColor &fill) override;
    void drawImage(const QRectF &rect, const QImage &image, bool keepAspect) override;

    const QList<Element> &elements() const { return m_elements; }
    int pageCount() const { return int(m_pageSizes.size()); }
    QSizeF pageSize(int page) const { return m_pageSizes.value(page - 1); }
    // Texts of one page in drawing order (page 0: all pages).
    QList<Element> texts(int page = 0) const;
    QStringList textStrings(int page = 0) const;
    // The first text element equal to `text` (on `page`, 0: any), or nullptr.
    const Element *findText(const QString &text, int page = 0) const;
    void clear();

private:
    int m_page = 0;
    QList<QSizeF> m_pageSizes;
    QList<Element> m_elements;
};

} // namespace tapbill
