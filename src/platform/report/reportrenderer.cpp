/*
 * Turns a template and its rows into pages in two stages. The constructor parses texts, loads
 * pictures and picks the bands to use; prepare() then walks the rows with a vertical cursor and
 * records for each placed band its position, row and row range. Drawing reads those records and
 * evaluates the texts only then, so prepare() must come first, and the template's bands and items
 * must keep their order because they are addressed by index throughout.
 */
#include "platform/report/reportrenderer.h"

#include "platform/report/reportcanvas.h"
#include "platform/report/reporttable.h"
#include "platform/report/reportvalue.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {
// Tolerance in millimetres: summed band heights carry rounding errors, and a band that just fits
// must not be pushed to the next page.
constexpr double kEpsilon = 0.001;
constexpr double kFramePadding = 1.0; // mm between a frame and its text
} // namespace

ReportRenderer::ReportRenderer(const ReportTemplate &tpl, const ReportVariables &variables, const ReportTable *table,
                               const QString &tableName, const QString &templateFolder)
    : m_tpl(tpl)
    , m_vars(variables)
    , m_table(table)
    , m_tableName(tableName)
    , m_folder(templateFolder)
{
    compile();
}

// Runs once, from the constructor; a second run would append every text, picture and group again.
// Of each kind outside the groups the first usable band wins and later ones are ignored.
void ReportRenderer::compile()
{
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        const ReportBand &band = m_tpl.bands[b];
        QList<ReportText> texts;
        QList<QImage> images;
        for (const ReportItem &item : band.items) {
            // Other kinds get an empty entry too, so that the item index in the band is also the
            // index in m_texts.
            texts.append(item.kind == ReportItemKind::Text ? ReportText(item.text) : ReportText());
            QImage image;
            if (item.kind == ReportItemKind::Picture) {
                // Embedded data goes before a file name, and a relative name is resolved against
                // the template's folder. A picture that cannot be read stays a null image and does
                // not stop the report.
                if (!item.pictureData.isEmpty())
                    image.loadFromData(item.pictureData);
                else if (!item.pictureFile.isEmpty())
                    image.load(QDir(m_folder).absoluteFilePath(item.pictureFile));
            }
            images.append(image);
        }
        m_texts.append(texts);
        m_images.append(images);
        // Tested only after the texts and images were appended: a band left out still needs its
        // slot, or the indexes of the bands after it would shift.
        if (!band.ifVariable.isEmpty() && !m_vars.contains(band.ifVariable))
            continue;
        switch (band.kind) {
        case ReportBandKind::Title:
            if (m_title < 0)
                m_title = b;
            break;
        case ReportBandKind::PageHeader:
            if (m_pageHeader < 0)
                m_pageHeader = b;
            break;
        case ReportBandKind::Detail:
            if (m_detail < 0)
                m_detail = b;
            break;
        case ReportBandKind::Summary:
            if (m_summary < 0)
                m_summary = b;
            break;
        case ReportBandKind::PageFooter:
            if (m_pageFooter < 0)
                m_pageFooter = b;
            break;
        // Each header adds one nesting level in template order, so the first is the outermost
        // group.
        case ReportBandKind::GroupHeader: {
            Group g;
            g.header = b;
            g.expression = ReportText(band.groupExpression);
            g.newPage = band.newPage;
            m_groups.append(g);
            break;
        }
        case ReportBandKind::GroupFooter:
            break;
        }
    }
    // Footers: the header with the same expression, else the innermost group without a footer.
    for (int b = 0; b < m_tpl.bands.size(); ++b) {
        const ReportBand &band = m_tpl.bands[b];
        if (band.kind != ReportBandKind::GroupFooter)
            continue;
        int match = -1;
        // There is no break, so among equal expressions the last header still without a footer,
        // the innermost, is taken.
        for (int g = 0; g < m_groups.size(); ++g) {
            if (m_groups[g].footer < 0 && !band.groupExpression.isEmpty()
                && m_tpl.bands[m_groups[g].header].groupExpression.trimmed() == band.groupExpression.trimmed())
                match = g;
        }
        // With two headers and two footers that name no group, the first footer goes to the inner
        // group and the second to the outer one, which mirrors the headers.
        if (match < 0) {
            for (int g = int(m_groups.size()) - 1; g >= 0; --g) {
                if (m_groups[g].footer < 0) {
                    match = g;
                    break;
                }
            }
        }
        // A footer that finds every group already served is not printed.
        if (match >= 0)
            m_groups[match].footer = b;
    }
}

// Rows run from begin up to but not including end, and page is 1-based. The page count is the
// number of pages made so far, so it is final only after prepare().
ReportEvalContext ReportRenderer::context(int row, int begin, int end, int page) const
{
    ReportEvalContext c;
    c.variables = &m_vars;
    c.table = m_table;
    c.tableName = m_tableName;
    c.row = row;
    c.rangeBegin = begin;
    c.rangeEnd = end;
    c.page = page;
    c.pageCount = pageCount();
    return c;
}

// Title and page header are placed with content false: they neither cause a page break, which
// would call this method again, nor count as content that justifies one.
void ReportRenderer::startPage(bool first)
{
    m_pages.emplace_back();
    m_y = m_tpl.page.marginTop;
    m_pageHasContent = false;
    const int rows = m_table ? m_table->rowCount() : 0;
    // The title shows the first row, or none when there are no rows, while its sums walk the whole
    // table.
    if (first && m_title >= 0)
        place(m_title, rows > 0 ? 0 : -1, 0, rows, false);
    // Which rows land on this page is not known yet, so row and range are filled in by
    // finishPage().
    if (m_pageHeader >= 0)
        place(m_pageHeader, -1, 0, 0, false);
    m_contentTop = m_y;
}

void ReportRenderer::finishPage()
{
    Page &page = m_pages.back();
    // The end is exclusive: a page with rows 3 to 7 gets the range 3 to 8. A page without detail
    // rows gets an empty range.
    const int begin = page.firstRow < 0 ? 0 : page.firstRow;
    const int end = page.firstRow < 0 ? 0 : page.lastRow + 1;
    for (Placed &p : page.bands) {
        if (p.band == m_pageHeader) {
            p.row = page.firstRow;
            p.rangeBegin = begin;
            p.rangeEnd = end;
        }
    }
    if (m_pageFooter >= 0) {
        Placed p;
        p.band = m_pageFooter;
        // The footer stands on the bottom margin however full the page is: paper 297 high, margin
        // 10 and footer 8 put its top at 279. It shows the page's last row, where the page header
        // shows the first.
        p.top = m_tpl.page.paperSize().height() - m_tpl.page.marginBottom - m_tpl.bands[m_pageFooter].height;
        p.row = page.lastRow;
        p.rangeBegin = begin;
        p.rangeEnd = end;
        page.bands.append(p);
    }
}

// Puts a band at the cursor and moves the cursor down. A content band that does not fit finishes
// the page first, so a caller must not keep a Page reference across this call: adding a page can
// move the vector's elements.
void ReportRenderer::place(int band, int row, int begin, int end, bool content)
{
    const double h = m_tpl.bands[band].height;
    if (content) {
        // Room for the footer is reserved here because the footer itself is added only when the
        // page is finished. With a limit of 279, a band 6 high still fits at 273 but moves on from
        // 274.
        const double limit = m_tpl.page.paperSize().height() - m_tpl.page.marginBottom
            - (m_pageFooter >= 0 ? m_tpl.bands[m_pageFooter].height : 0);
        // A band taller than the page prints cut off rather than ask for pages without end.
        if (m_y + h > limit + kEpsilon && m_pageHasContent) {
            finishPage();
            startPage(false);
        }
        m_pageHasContent = true;
    }
    m_pages.back().bands.append({band, m_y, row, begin, end});
    m_y += h;
}

void ReportRenderer::prepare()
{
    m_pages.clear();
    startPage(true);
    // -1 stands for no table at all and differs from an empty table: the first prints the detail
    // band once, the second prints no detail and no groups.
    const int rows = m_table ? m_table->rowCount() : -1;
    if (rows < 0) {
        // A form filled by variables only: its detail band prints once.
        if (m_detail >= 0)
            place(m_detail, -1, 0, 0);
    } else if (rows > 0) {
        const int levels = int(m_groups.size());
        // The group key of every row and level, and the outermost level that changes at each row.
        std::vector<std::vector<QString>> keys(levels, std::vector<QString>(rows));
        for (int l = 0; l < levels; ++l) {
            // Keys are needed before any page exists, so they are evaluated with the whole table
            // as range and page 1. Groups compare the resulting text.
            for (int r = 0; r < rows; ++r)
                keys[l][r] = m_groups[l].expression.evaluate(context(r, 0, rows, 1));
        }
        // The value `levels` means that nothing changes. Keys (A,x), (A,y), (B,y) give 2, 1, 0:
        // the last row changes the outer level, which also closes the inner group although its own
        // key stays y.
        std::vector<int> changedAt(rows, levels);
        for (int r = 1; r < rows; ++r) {
            for (int l = 0; l < levels; ++l) {
                if (keys[l][r] != keys[l][r - 1]) {
                    changedAt[r] = l;
                    break;
                }
            }
        }
        // The end is exclusive. A group ends at the first row where its own level or an outer one
        // changes; with changes 2, 1, 0 the outer group from row 0 ends at 2, the inner one at 1.
        auto groupEnd = [&](int level, int start) {
            int r = start + 1;
            while (r < rows && changedAt[r] > level)
                ++r;
            return r;
        };
        std::vector<int> groupStart(levels, 0);
        for (int r = 0; r < rows; ++r) {
            // The first row opens every level.
            const int changed = r == 0 ? 0 : changedAt[r];
            if (r > 0) {
                // Footers close from the inside out, before any new header opens. They show the
                // group's last row, r - 1, and must use groupStart before the loop below
                // overwrites it.
                for (int l = levels - 1; l >= changed; --l) {
                    if (m_groups[l].footer >= 0)
                        place(m_groups[l].footer, r - 1, groupStart[l], r);
                }
            }
            for (int l = changed; l < levels; ++l) {
                // The first group stays under the title, and a page that holds nothing but title
                // and page header is not left behind.
                if (m_groups[l].newPage && r > 0 && m_pageHasContent) {
                    finishPage();
                    startPage(false);
                }
                groupStart[l] = r;
                // The header gets its group's whole range in advance, so it can print sums over
                // rows that are placed later.
                place(m_groups[l].header, r, r, groupEnd(l, r));
            }
            if (m_detail >= 0) {
                place(m_detail, r, 0, rows);
                // Fetched after place(), which may have opened a new page; the row has to be
                // credited to the page it was printed on.
                Page &page = m_pages.back();
                if (page.firstRow < 0)
                    page.firstRow = r;
                page.lastRow = r;
            }
        }
        // No later row closes the last groups, so their footers are placed here, again from the
        // inside out.
        for (int l = levels - 1; l >= 0; --l) {
            if (m_groups[l].footer >= 0)
                place(m_groups[l].footer, rows - 1, groupStart[l], rows);
        }
    }
    // Without a table rows is -1, which the qMax turns into an empty range.
    if (m_summary >= 0)
        place(m_summary, rows > 0 ? rows - 1 : -1, 0, qMax(rows, 0));
    finishPage();
}

void ReportRenderer::render(ReportCanvas &canvas) const
{
    for (int i = 0; i < pageCount(); ++i)
        renderPage(i, canvas);
}

// An index out of range draws nothing and does not begin a page on the canvas.
void ReportRenderer::renderPage(int pageIndex, ReportCanvas &canvas) const
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    canvas.beginPage(pageIndex + 1, m_tpl.page.paperSize());
    for (const Placed &p : m_pages[pageIndex].bands) {
        const ReportBand &band = m_tpl.bands[p.band];
        const ReportEvalContext ctx = context(p.row, p.rangeBegin, p.rangeEnd, pageIndex + 1);
        const QPointF origin(m_tpl.page.marginLeft, p.top);
        for (int i = 0; i < band.items.size(); ++i)
            drawItem(band.items[i], p.band, i, origin, ctx, canvas);
    }
    canvas.endPage();
}

void drawReportItem(ReportCanvas &canvas, const ReportItem &item, const QRectF &rect, const QString &text,
                    const ReportFont &templateFont, const QImage &picture)
{
    switch (item.kind) {
    case ReportItemKind::Text: {
        // The fill is drawn first and the frame lines last, so the fill covers neither the text
        // nor the lines.
        if (item.fill.isValid())
            canvas.drawRect(rect, 0, QColor(), item.fill);
        QRectF textRect = rect;
        // Only a side that has a line is padded: a text 20 mm wide with just a left line keeps 19
        // mm.
        if (item.frame & FrameLeft)
            textRect.setLeft(textRect.left() + kFramePadding);
        if (item.frame & FrameRight)
            textRect.setRight(textRect.right() - kFramePadding);
        const int flags = int(item.alignment) | (item.wordWrap ? int(Qt::TextWordWrap) : 0);
        canvas.drawText(textRect, text, item.font.value_or(templateFont), flags, item.color);
        if (item.frame & FrameTop)
            canvas.drawLine(rect.topLeft(), rect.topRight(), item.lineWidth, item.color);
        if (item.frame & FrameBottom)
            canvas.drawLine(rect.bottomLeft(), rect.bottomRight(), item.lineWidth, item.color);
        if (item.frame & FrameLeft)
            canvas.drawLine(rect.topLeft(), rect.bottomLeft(), item.lineWidth, item.color);
        if (item.frame & FrameRight)
            canvas.drawLine(rect.topRight(), rect.bottomRight(), item.lineWidth, item.color);
        break;
    }
    case ReportItemKind::Line:
        // Width and height may be negative for a line that runs left or up, so the far end is the
        // start plus both.
        canvas.drawLine(rect.topLeft(), rect.topLeft() + QPointF(rect.width(), rect.height()), item.lineWidth, item.color);
        break;
    case ReportItemKind::Box:
        // A box with a negative width or height is turned into the same area with positive sides.
        canvas.drawRect(rect.normalized(), item.lineWidth, item.color, item.fill);
        break;
    case ReportItemKind::Picture:
        canvas.drawImage(rect, picture, item.keepAspect);
        break;
    }
}

void ReportRenderer::drawItem(const ReportItem &item, int band, int index, const QPointF &origin,
                              const ReportEvalContext &ctx, ReportCanvas &canvas) const
{
    // band and index are positions in the template, the same ones compile() used to fill m_texts
    // and m_images.
    const QString text = item.kind == ReportItemKind::Text ? m_texts[band][index].evaluate(ctx, item.format) : QString();
    drawReportItem(canvas, item, item.rect.translated(origin), text, m_tpl.font, m_images[band][index]);
}

} // namespace tapbill
