/*
 * Reads report templates from XML, writes them back and adds missing bands. load() passes a file's
 * bytes to fromXml(), which goes through the elements in one pass and hangs each item on the band
 * that is open; save() writes what toXml() builds. Reader and writer must stay in step, because
 * the writer leaves out many attributes whose value the reader assumes by default. Failures return
 * nothing or false, with the reason put into the error string if the caller passed one.
 */
#include "platform/report/reporttemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Sizes are in millimetres and upright; landscape is a separate flag of the page setup.
struct PaperSize
{
    const char16_t *name;
    double width;
    double height;
};

constexpr PaperSize kPaperSizes[] = {
    {u"A3", 297, 420}, {u"A4", 210, 297}, {u"A5", 148, 210}, {u"B5", 176, 250}, {u"Letter", 215.9, 279.4},
};

// Rank of a band kind from the top of a report to its bottom, used by ensureBand() to find the
// place of a new band.
int bandOrder(ReportBandKind k)
{
    switch (k) {
    case ReportBandKind::Title: return 0;
    case ReportBandKind::PageHeader: return 1;
    case ReportBandKind::GroupHeader: return 2;
    case ReportBandKind::Detail: return 3;
    case ReportBandKind::GroupFooter: return 4;
    case ReportBandKind::Summary: return 5;
    case ReportBandKind::PageFooter: return 6;
    }
    return 3;
}

// Writes at most two decimals and trims what is not needed: 12.50 becomes 12.5 and 3.00 becomes 3,
// while 100 keeps its zeros because trimming stops once the point is gone. Saving thus rounds to
// hundredths: 0.254 is stored as 0.25.
QString number(double v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    // A tiny negative such as -0.001 is rounded to -0.00 and trimmed to -0.
    return s == u"-0"_s ? u"0"_s : s;
}

// A missing attribute and one that is not a number both give the fallback, so a bad number does
// not fail the load.
double attrNumber(const QXmlStreamAttributes &a, const QString &name, double fallback)
{
    if (!a.hasAttribute(name))
        return fallback;
    bool ok = false;
    const double v = a.value(name).toDouble(&ok);
    return ok ? v : fallback;
}

// The fallback serves only a missing attribute. A present one is true for exactly these three
// spellings and false for anything else, including True.
bool attrBool(const QXmlStreamAttributes &a, const QString &name, bool fallback)
{
    if (!a.hasAttribute(name))
        return fallback;
    const auto v = a.value(name);
    return v == u"true" || v == u"1" || v == u"yes";
}

// Starts from `base` and changes only what the attributes name. The prefix lets one reader serve
// the template's font element, without prefix, and the font- attributes of a text.
ReportFont readFont(const QXmlStreamAttributes &a, const QString &prefix, const ReportFont &base)
{
    ReportFont f = base;
    if (a.hasAttribute(QString(prefix + u"family")))
        f.family = a.value(QString(prefix + u"family")).toString();
    f.size = attrNumber(a, QString(prefix + u"size"), f.size);
    f.bold = attrBool(a, QString(prefix + u"bold"), f.bold);
    f.italic = attrBool(a, QString(prefix + u"italic"), f.italic);
    f.underline = attrBool(a, QString(prefix + u"underline"), f.underline);
    return f;
}

// Tells a text with a font of its own from one that follows the template font; for the latter
// item.font stays unset.
bool hasFontAttributes(const QXmlStreamAttributes &a)
{
    for (const auto &attr : a) {
        if (attr.name().startsWith(u"font-"))
            return true;
    }
    return false;
}

// Family and size are written even when they equal the template's, so that hasFontAttributes()
// recognises an item's own font on reading.
void writeFont(QXmlStreamWriter &w, const ReportFont &f, const QString &prefix)
{
    w.writeAttribute(prefix + u"family", f.family);
    w.writeAttribute(prefix + u"size", number(f.size));
    if (f.bold)
        w.writeAttribute(prefix + u"bold", u"true"_s);
    if (f.italic)
        w.writeAttribute(prefix + u"italic", u"true"_s);
    if (f.underline)
        w.writeAttribute(prefix + u"underline", u"true"_s);
}

// A partial frame is spelled with one letter per side, so left and bottom give lb.
QString frameText(int frame)
{
    if (frame == FrameNone)
        return u"none"_s;
    if (frame == FrameAll)
        return u"all"_s;
    QString s;
    if (frame & FrameLeft)
        s += u'l';
    if (frame & FrameTop)
        s += u't';
    if (frame & FrameRight)
        s += u'r';
    if (frame & FrameBottom)
        s += u'b';
    return s;
}

int frameFromText(QStringView t)
{
    // Has to be tested before the letters, which would read this word as a left line only.
    if (t == u"all")
        return FrameAll;
    int f = FrameNone;
    // Letters may come in any order and unknown ones are skipped. The word none holds none of the
    // four letters and so gives no frame.
    for (const QChar c : t) {
        if (c == u'l')
            f |= FrameLeft;
        else if (c == u't')
            f |= FrameTop;
        else if (c == u'r')
            f |= FrameRight;
        else if (c == u'b')
            f |= FrameBottom;
    }
    return f;
}

// Anything that is neither centred nor right counts as left, the value alignmentFrom() also
// assumes when the attribute is missing.
QString hAlignText(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return u"center"_s;
    if (a & Qt::AlignRight)
        return u"right"_s;
    return u"left"_s;
}

QString vAlignText(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return u"top"_s;
    if (a & Qt::AlignBottom)
        return u"bottom"_s;
    return u"center"_s;
}

// Missing or unknown words give left and vertically centred, so the result carries one horizontal
// and one vertical flag.
Qt::Alignment alignmentFrom(const QXmlStreamAttributes &a)
{
    Qt::Alignment h = Qt::AlignLeft;
    const auto ha = a.value(u"align"_s);
    if (ha == u"center")
        h = Qt::AlignHCenter;
    else if (ha == u"right")
        h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignVCenter;
    const auto va = a.value(u"valign"_s);
    if (va == u"top")
        v = Qt::AlignTop;
    else if (va == u"bottom")
        v = Qt::AlignBottom;
    return h | v;
}

// Line width and colours keep the defaults of ReportItem when their attributes are missing.
void readItemCommon(const QXmlStreamAttributes &a, ReportItem &item)
{
    item.name = a.value(u"name"_s).toString();
    item.lineWidth = attrNumber(a, u"line-width"_s, item.lineWidth);
    if (a.hasAttribute(u"color"_s))
        item.color = QColor(a.value(u"color"_s).toString());
    if (a.hasAttribute(u"fill"_s))
        item.fill = QColor(a.value(u"fill"_s).toString());
}

// Attributes must all be written before the text content, since the first characters close the
// start tag. A new attribute therefore belongs above the writeCharacters() calls.
void writeItem(QXmlStreamWriter &w, const ReportItem &item)
{
    switch (item.kind) {
    case ReportItemKind::Text:
        w.writeStartElement(u"text"_s);
        break;
    case ReportItemKind::Line:
        w.writeStartElement(u"line"_s);
        break;
    case ReportItemKind::Box:
        w.writeStartElement(u"box"_s);
        break;
    case ReportItemKind::Picture:
        w.writeStartElement(u"picture"_s);
        break;
    }
    if (!item.name.isEmpty())
        w.writeAttribute(u"name"_s, item.name);
    // A line is stored by its two ends, which keeps its direction: left 10 with width -5 is
    // written as x1 10 and x2 5, and fromXml() gets -5 back.
    if (item.kind == ReportItemKind::Line) {
        w.writeAttribute(u"x1"_s, number(item.rect.left()));
        w.writeAttribute(u"y1"_s, number(item.rect.top()));
        w.writeAttribute(u"x2"_s, number(item.rect.left() + item.rect.width()));
        w.writeAttribute(u"y2"_s, number(item.rect.top() + item.rect.height()));
    } else {
        w.writeAttribute(u"x"_s, number(item.rect.x()));
        w.writeAttribute(u"y"_s, number(item.rect.y()));
        w.writeAttribute(u"width"_s, number(item.rect.width()));
        w.writeAttribute(u"height"_s, number(item.rect.height()));
    }
    // Left out where it is not used: for pictures and for texts without a frame.
    if (item.kind != ReportItemKind::Picture && (item.kind != ReportItemKind::Text || item.frame != FrameNone))
        w.writeAttribute(u"line-width"_s, number(item.lineWidth));
    // Black is the colour left unwritten; a fill is written only when one is set.
    if (item.color != QColor(Qt::black))
        w.writeAttribute(u"color"_s, item.color.name());
    if (item.fill.isValid())
        w.writeAttribute(u"fill"_s, item.fill.name());
    switch (item.kind) {
    case ReportItemKind::Text:
        w.writeAttribute(u"align"_s, hAlignText(item.alignment));
        w.writeAttribute(u"valign"_s, vAlignText(item.alignment));
        if (item.wordWrap)
            w.writeAttribute(u"wrap"_s, u"true"_s);
        if (item.frame != FrameNone)
            w.writeAttribute(u"frame"_s, frameText(item.frame));
        if (!item.format.isEmpty())
            w.writeAttribute(u"format"_s, item.format);
        if (item.font)
            writeFont(w, *item.font, u"font-"_s);
        w.writeCharacters(item.text);
        break;
    case ReportItemKind::Picture:
        if (!item.pictureFile.isEmpty())
            w.writeAttribute(u"file"_s, item.pictureFile);
        // Only false is written, because the reader takes a missing attribute as true.
        if (!item.keepAspect)
            w.writeAttribute(u"keep-aspect"_s, u"false"_s);
        // Image bytes travel as Base64 text inside the element, which keeps the XML valid.
        if (!item.pictureData.isEmpty())
            w.writeCharacters(QString::fromLatin1(item.pictureData.toBase64()));
        break;
    default:
        break;
    }
    w.writeEndElement();
}

} // namespace

// Refuses an unknown name, or a custom size without two positive sides, and then leaves the setup
// as it was. Known names match in any case but are stored in the table's spelling, so a4 becomes
// A4; toXml() relies on this when it compares with custom.
bool ReportPageSetup::setSize(const QString &name, double customWidth, double customHeight)
{
    if (name.compare(u"custom"_s, Qt::CaseInsensitive) == 0) {
        if (customWidth <= 0 || customHeight <= 0)
            return false;
        sizeName = u"custom"_s;
        width = customWidth;
        height = customHeight;
        return true;
    }
    for (const auto &p : kPaperSizes) {
        if (name.compare(QStringView(p.name), Qt::CaseInsensitive) == 0) {
            sizeName = QString::fromUtf16(p.name);
            width = p.width;
            height = p.height;
            return true;
        }
    }
    return false;
}

// These keys are part of the file format: toXml() writes them and bandKindFromKey() compares
// against them, so changing one makes existing templates unreadable.
QString bandKindKey(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::Title: return u"title"_s;
    case ReportBandKind::PageHeader: return u"pageHeader"_s;
    case ReportBandKind::GroupHeader: return u"groupHeader"_s;
    case ReportBandKind::Detail: return u"detail"_s;
    case ReportBandKind::GroupFooter: return u"groupFooter"_s;
    case ReportBandKind::Summary: return u"summary"_s;
    case ReportBandKind::PageFooter: return u"pageFooter"_s;
    }
    return u"detail"_s;
}

// Template files hold bandKindKey() instead, so these words can change without affecting saved
// templates.
QString bandKindTitle(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::Title: return u"标题"_s;
    case ReportBandKind::PageHeader: return u"页眉"_s;
    case ReportBandKind::GroupHeader: return u"分组头"_s;
    case ReportBandKind::Detail: return u"明细"_s;
    case ReportBandKind::GroupFooter: return u"分组尾"_s;
    case ReportBandKind::Summary: return u"汇总"_s;
    case ReportBandKind::PageFooter: return u"页脚"_s;
    }
    return {};
}

std::optional<ReportBandKind> bandKindFromKey(const QString &key)
{
    // A new band kind must be added to this list as well, or templates that use it are refused.
    for (auto k : {ReportBandKind::Title, ReportBandKind::PageHeader, ReportBandKind::GroupHeader,
                   ReportBandKind::Detail, ReportBandKind::GroupFooter, ReportBandKind::Summary,
                   ReportBandKind::PageFooter}) {
        if (bandKindKey(k).compare(key, Qt::CaseInsensitive) == 0)
            return k;
    }
    return std::nullopt;
}

// Elements are handled as they come, whatever their depth, and unknown ones are passed over. An
// unknown paper size or band type fails the whole load, where a bad number falls back to a
// default.
std::optional<ReportTemplate> ReportTemplate::fromXml(const QByteArray &xml, QString *error)
{
    QXmlStreamReader r(xml);
    ReportTemplate t;
    auto fail = [&](const QString &why) -> std::optional<ReportTemplate> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!r.readNextStartElement() || r.name() != u"report")
        return fail(u"不是报表格式文件"_s);
    t.title = r.attributes().value(u"title"_s).toString();
    // Null while no band is open, which makes items outside a band be ignored. It points into
    // t.bands, so it holds only until the next append.
    ReportBand *band = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == u"band") {
            band = nullptr;
            continue;
        }
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        const auto name = r.name();
        if (name == u"page") {
            const QString size = a.value(u"size"_s).toString();
            // No size attribute keeps the default paper. For a custom size a missing width or
            // height is read as 0, which setSize() refuses.
            if (!size.isEmpty() && !t.page.setSize(size, attrNumber(a, u"width"_s, 0), attrNumber(a, u"height"_s, 0)))
                return fail(u"纸张大小有误：%1"_s.arg(size));
            t.page.landscape = a.value(u"orientation"_s) == u"landscape";
            t.page.marginLeft = attrNumber(a, u"left"_s, t.page.marginLeft);
            t.page.marginTop = attrNumber(a, u"top"_s, t.page.marginTop);
            t.page.marginRight = attrNumber(a, u"right"_s, t.page.marginRight);
            t.page.marginBottom = attrNumber(a, u"bottom"_s, t.page.marginBottom);
        } else if (name == u"font" && !band) {
            // Item fonts further down take this font as their base at the moment they are read, so
            // the element has to come before the bands, as toXml() writes it. A font element
            // inside a band is ignored.
            t.font = readFont(a, QString(), t.font);
        } else if (name == u"band") {
            const auto kind = bandKindFromKey(a.value(u"type"_s).toString());
            if (!kind)
                return fail(u"报表带类型有误：%1"_s.arg(a.value(u"type"_s).toString()));
            ReportBand b;
            b.kind = *kind;
            b.height = attrNumber(a, u"height"_s, b.height);
            b.groupExpression = a.value(u"group"_s).toString();
            b.newPage = attrBool(a, u"new-page"_s, false);
            b.ifVariable = a.value(u"if-variable"_s).toString();
            t.bands.append(b);
            // Taken after the append, which may have moved the list's storage.
            band = &t.bands.last();
        } else if (band && (name == u"text" || name == u"box" || name == u"picture")) {
            ReportItem item;
            item.kind = name == u"text" ? ReportItemKind::Text
                                         : (name == u"box" ? ReportItemKind::Box : ReportItemKind::Picture);
            readItemCommon(a, item);
            // An item without position or size stands at the band's corner, 20 mm wide and 5 mm
            // high.
            item.rect = QRectF(attrNumber(a, u"x"_s, 0), attrNumber(a, u"y"_s, 0), attrNumber(a, u"width"_s, 20),
                               attrNumber(a, u"height"_s, 5));
            if (item.kind == ReportItemKind::Text) {
                item.alignment = alignmentFrom(a);
                item.wordWrap = attrBool(a, u"wrap"_s, false);
                item.frame = frameFromText(a.value(u"frame"_s));
                item.format = a.value(u"format"_s).toString();
                if (hasFontAttributes(a))
                    item.font = readFont(a, u"font-"_s, t.font);
                // Moves the reader on to the end tag, so the view `name` must not be used from
                // here on; the branch below tests item.kind. Text inside child elements is taken
                // in as well.
                item.text = r.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (item.kind == ReportItemKind::Picture) {
                item.pictureFile = a.value(u"file"_s).toString();
                item.keepAspect = attrBool(a, u"keep-aspect"_s, true);
                // Here a child element counts as an XML error, which the check after the loop
                // reports. The trim removes the line breaks around the data.
                item.pictureData = QByteArray::fromBase64(r.readElementText().trimmed().toLatin1());
            }
            band->items.append(item);
        } else if (band && name == u"line") {
            ReportItem item;
            item.kind = ReportItemKind::Line;
            readItemCommon(a, item);
            const double x1 = attrNumber(a, u"x1"_s, 0), y1 = attrNumber(a, u"y1"_s, 0);
            // The ends become a start with a signed width and height: from (10, 5) to (60, 5)
            // gives 50 by 0. A missing x2 or y2 repeats the start, so that direction has no
            // length.
            item.rect = QRectF(x1, y1, attrNumber(a, u"x2"_s, x1) - x1, attrNumber(a, u"y2"_s, y1) - y1);
            band->items.append(item);
        }
    }
    // The reader also counts as at its end after an error, so this check is what keeps a half-read
    // template from being returned.
    if (r.hasError())
        return fail(u"报表格式文件有误（第%1行）：%2"_s.arg(r.lineNumber()).arg(r.errorString()));
    return t;
}

QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(u"report"_s);
    w.writeAttribute(u"version"_s, u"1"_s);
    if (!title.isEmpty())
        w.writeAttribute(u"title"_s, title);
    // The attributes that follow belong to this element until the next one is started, so the
    // calls must stay in this order.
    w.writeEmptyElement(u"page"_s);
    w.writeAttribute(u"size"_s, page.sizeName);
    // For a named size the name is enough, since setSize() looks the measures up again on loading.
    if (page.sizeName == u"custom") {
        w.writeAttribute(u"width"_s, number(page.width));
        w.writeAttribute(u"height"_s, number(page.height));
    }
    w.writeAttribute(u"orientation"_s, page.landscape ? u"landscape"_s : u"portrait"_s);
    w.writeAttribute(u"left"_s, number(page.marginLeft));
    w.writeAttribute(u"top"_s, number(page.marginTop));
    w.writeAttribute(u"right"_s, number(page.marginRight));
    w.writeAttribute(u"bottom"_s, number(page.marginBottom));
    w.writeEmptyElement(u"font"_s);
    writeFont(w, font, QString());
    for (const auto &b : bands) {
        w.writeStartElement(u"band"_s);
        w.writeAttribute(u"type"_s, bandKindKey(b.kind));
        w.writeAttribute(u"height"_s, number(b.height));
        if (!b.groupExpression.isEmpty())
            w.writeAttribute(u"group"_s, b.groupExpression);
        if (b.newPage)
            w.writeAttribute(u"new-page"_s, u"true"_s);
        if (!b.ifVariable.isEmpty())
            w.writeAttribute(u"if-variable"_s, b.ifVariable);
        for (const auto &item : b.items)
            writeItem(w, item);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

std::optional<ReportTemplate> ReportTemplate::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.exists()) {
        if (error)
            *error = u"报表格式文件不存在：%1"_s.arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"不能打开报表格式文件：%1（%2）"_s.arg(QDir::toNativeSeparators(path), f.errorString());
        return std::nullopt;
    }
    // The parser knows only the content, so its reason is collected here and the path added for
    // the user.
    QString why;
    auto t = fromXml(f.readAll(), &why);
    if (!t && error)
        *error = u"%1：%2"_s.arg(why, QDir::toNativeSeparators(path));
    return t;
}

bool ReportTemplate::save(const QString &path, QString *error) const
{
    // The data goes to a temporary file that commit() moves into place, so a failed save leaves an
    // existing template as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = u"不能保存报表格式文件：%1（%2）"_s.arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    f.write(toXml());
    // An error during write() is remembered by the file and makes commit() fail, so testing here
    // covers both steps.
    if (!f.commit()) {
        if (error)
            *error = u"不能保存报表格式文件：%1（%2）"_s.arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

// Gives the first band of the kind, which matters for group bands, as these may occur several
// times.
int ReportTemplate::bandIndex(ReportBandKind kind) const
{
    for (int i = 0; i < bands.size(); ++i) {
        if (bands[i].kind == kind)
            return i;
    }
    return -1;
}

// Returns the index of the band, new or existing; the height is used only for a new one. An
// insertion shifts the bands behind it, so indexes obtained earlier must be looked up again.
int ReportTemplate::ensureBand(ReportBandKind kind, double height)
{
    const int existing = bandIndex(kind);
    if (existing >= 0)
        return existing;
    int at = 0;
    // Goes past every band of the same or a lower rank: with title, detail and page footer (0, 3,
    // 6) a summary of rank 5 stops at the footer and is inserted at index 2.
    while (at < bands.size() && bandOrder(bands[at].kind) <= bandOrder(kind))
        ++at;
    ReportBand b;
    b.kind = kind;
    b.height = height;
    bands.insert(at, b);
    return at;
}

} // namespace tapbill
