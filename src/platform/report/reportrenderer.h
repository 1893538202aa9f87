#pragma once

#include "platform/report/reportexpression.h"
#include "platform/report/reporttemplate.h"

#include <QImage>
#include <QList>
#include <QString>

#include <vector>

namespace tapbill {

class ReportCanvas;
class ReportTable;
class ReportVariables;

// Draws one item at `rect` (paper millimetres) with its text already evaluated: the look shared by the
// printed page and the designer (fill, frame with the text kept off its lines, lines, boxes, pictures).
void drawReportItem(ReportCanvas &canvas, const ReportItem &item, const QRectF &rect, const QString &text,
                    const ReportFont &templateFont, const QImage &picture);

// Lays a template out over the rows of its table into pages (prepare) and draws pages on a canvas
// (render). Band heights are fixed, so the layout needs no fonts; the texts are evaluated while a page
// is drawn, which is when the page count is known. The template, variables and table must outlive it.
class ReportRenderer
{
public:
    ReportRenderer(const ReportTemplate &tpl, const ReportVariables &variables, const ReportTable *table,
                   const QString &tableName, const QString &templateFolder = {});

    void prepare();
    int pageCount() const { return int(m_pages.size()); }
    // pageIndex is 0-based; the canvas is told the 1-based page number.
    void renderPage(int pageIndex, ReportCanvas &canvas) const;
    void render(ReportCanvas &canvas) const;

    // A placed band: which band, where its top lies on the paper (mm), which row it shows and which rows
    // its sums and counts walk.
    struct Placed
    {
        int band = -1;
        double top = 0;
        int row = -1;
        int rangeBegin = 0;
        int rangeEnd = 0;
    };
    struct Page
    {
        QList<Placed> bands;
        int firstRow = -1;
        int lastRow = -1;
    };
    const std::vector<Page> &pages() const { return m_pages; }

private:
    struct Group
    {
        int header = -1;
        int footer = -1;
        ReportText expression;
        bool newPage = false;
    };

    void compile();
    ReportEvalContext context(int row, int begin, int end, int page) const;
    void startPage(bool first);
    void finishPage();
    void place(int band, int row, int begin, int end, bool content = true);
    void drawItem(const ReportItem &item, int band, int index, const QPointF &origin, const ReportEvalContext &ctx,
                  ReportCanvas &canvas) const;

    const ReportTemplate &m_tpl;
    const ReportVariables &m_vars;
    const ReportTable *m_table;
    QString m_tableName;
    QString m_folder;

    QList<QList<ReportText>> m_texts;  // per band, per item
    QList<QList<QImage>> m_images;     // per band, per item
    QList<Group> m_groups;
    int m_title = -1, m_pageHeader = -1, m_detail = -1, m_summary = -1, m_pageFooter = -1;

    std::vector<Page> m_pages;
    double m_y = 0;
    double m_contentTop = 0;
    bool m_pageHasContent = false;
};

} // namespace tapbill
