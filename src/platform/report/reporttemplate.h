#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tapbill {

// A font as a template names it. "宋体" and the other Windows family names of the office's templates are
// mapped to the CJK fonts installed here when printed (see reportQFont()).
struct ReportFont
{
    QString family = QStringLiteral("宋体");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont &) const = default;
};

enum class ReportItemKind { Text, Line, Box, Picture };

// Sides of a text frame.
enum ReportFrame { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// One item of a band. Positions are millimetres: x from the left margin, y from the top of the band.
// A line runs from (x, y) to (x + width, y + height); width or height may be 0 or negative.
struct ReportItem
{
    ReportItemKind kind = ReportItemKind::Text;
    QString name;            // optional, shown by the designer
    QRectF rect;             // mm
    QString text;            // text items: literal text with [expression] and [expression:format]
    QString format;          // applies to the placeholders without a format of their own
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int frame = FrameNone;   // ReportFrame bits
    double lineWidth = 0.2;  // mm, frames, lines and boxes
    QColor color = Qt::black;
    QColor fill;             // boxes and text backgrounds; invalid = none
    std::optional<ReportFont> font; // none: the template's font
    QString pictureFile;     // relative to the template's folder
    QByteArray pictureData;  // embedded picture (PNG, JPEG ...)
    bool keepAspect = true;
};

enum class ReportBandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// A band: a strip of the page printed as a unit.
//   Title        once, at the top of the first page
//   PageHeader   at the top of every page (under the title on the first)
//   GroupHeader  before the rows of each group: a run of rows whose group expression has one value
//   Detail       once per row of the table; once when no table is bound (forms filled by variables)
//   GroupFooter  after the rows of its group; sums and counts cover the group
//   Summary      once, after the last row
//   PageFooter   at the bottom of every page
// Group headers nest in their order in the template; a group footer belongs to the header with the same
// group expression (without one: to the innermost group that has no footer yet).
struct ReportBand
{
    ReportBandKind kind = ReportBandKind::Detail;
    double height = 10;       // mm
    QString groupExpression;  // group bands: e.g. "[cbch]"
    bool newPage = false;     // group headers: every group after the first starts a page
    // When set, the band is used only by a print that sets this variable. One template can then serve
    // two lists: the bands of the list that sets the variable come first, the other list's after them
    // (of each kind the first band that applies is the one used).
    QString ifVariable;
    QList<ReportItem> items;
};

struct ReportPageSetup
{
    QString sizeName = QStringLiteral("A4"); // A3, A4, A5, B5, Letter or "custom"
    double width = 210;    // mm, the paper upright (custom sizes: as given)
    double height = 297;
    bool landscape = false;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;

    // The paper as printed, after the orientation.
    QSizeF paperSize() const { return landscape ? QSizeF(height, width) : QSizeF(width, height); }
    double contentWidth() const { return paperSize().width() - marginLeft - marginRight; }
    // Sets a named size (false for an unknown name) or, with "custom", the given one.
    bool setSize(const QString &name, double customWidth = 0, double customHeight = 0);
};

// A report template (.apt): page, default font and bands, read from and written to XML.
class ReportTemplate
{
public:
    QString title;
    ReportPageSetup page;
    ReportFont font;
    QList<ReportBand> bands;

    static std::optional<ReportTemplate> fromXml(const QByteArray &xml, QString *error = nullptr);
    QByteArray toXml() const;

    // Reading reports a missing or unreadable file and XML that is not a template. Writing goes to a
    // file beside the target that replaces it only when complete.
    static std::optional<ReportTemplate> load(const QString &path, QString *error = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;

    // The first band of that kind, or -1.
    int bandIndex(ReportBandKind kind) const;
    // The index of a band of that kind, adding an empty one in the usual place when there is none.
    int ensureBand(ReportBandKind kind, double height = 10);
};

QString bandKindKey(ReportBandKind kind);   // "title", "pageHeader" ...
QString bandKindTitle(ReportBandKind kind); // 标题, 页眉 ...
std::optional<ReportBandKind> bandKindFromKey(const QString &key);

} // namespace tapbill
