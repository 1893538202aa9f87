#include "charging/bank/bank_file_rules.h"

#include "platform/text/gbk.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// A field of fixed width: the text's GBK bytes filled with blanks to the width; a longer value is
// written whole, so the line grows instead of losing digits of an account number.
QByteArray leftAligned(const QString &text, int width)
{
    QByteArray bytes = toGbk(text);
    if (bytes.size() < width)
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

QByteArray rightAligned(const QString &text, int width)
{
    QByteArray bytes = toGbk(text);
    if (bytes.size() < width)
        bytes.prepend(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

QString amount(Money m)
{
    return m.toShortestString();
}

QByteArray joined(const QStringList &fields)
{
    QString line;
    for (const QString &f : fields)
        line += f + u'|';
    return toGbk(line);
}

// A number of `length` digits at `from` of `text`; -1 when those characters are not all digits.
int digitsAt(const QString &text, int from, int length)
{
    if (text.size() < from + length)
        return -1;
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Year, month and day from fixed positions; an impossible date is null.
QDate dateAt(const QString &text, int yearAt, int monthAt, int dayAt)
{
    const int y = digitsAt(text, yearAt, 4), m = digitsAt(text, monthAt, 2), d = digitsAt(text, dayAt, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
}

QDate compactDate(const QString &text) // yyyymmdd
{
    return dateAt(text, 0, 4, 6);
}

// An amount of a result file: a plain decimal number (ASCII digits, at most one point), not negative,
// that an amount can hold. A bank writes its amounts so: the leniency of a typed box (group separators,
// full-width digits, a sign) would read "12,50" as 1,250.00, and a bank never returns a negative debit;
// an amount out of range would turn into a wrong one.
std::optional<Money> number(const QString &text)
{
    bool digits = false;
    bool point = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    const std::optional<Money> m = Money::parse(text);
    if (!m || m->isNegative())
        return std::nullopt;
    return m;
}

// The running sums of a reading's amounts, which the counts and the grid's footers add up again: a
// row that would carry them beyond what an amount holds cannot be read either.
struct ReadingSums
{
    Money due;
    Money debited;

    bool add(const ResultRow &r)
    {
        const std::optional<Money> d = Money::checkedAdd(due, r.ykje);
        const std::optional<Money> s = Money::checkedAdd(debited, r.skje);
        if (!d || !s)
            return false;
        due = *d;
        debited = *s;
        return true;
    }
};

// The fields of a line: cut at '|', each trimmed; what follows the last '|' is no field.
QStringList fieldsOf(const QString &line)
{
    QStringList parts = line.split(u'|');
    parts.removeLast();
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

QString fieldAt(const QStringList &fields, int number) // 1-based; missing fields are empty
{
    return number <= fields.size() ? fields.at(number - 1) : QString();
}

// A posting date may be missing only where nothing was debited.
bool postingDateUsable(const ResultRow &row, const QString &text)
{
    return row.jkrq.isValid() || (text.isEmpty() && row.skje.isZero());
}

std::optional<ResultRow> readQva(const QStringList &f)
{
    ResultRow r;
    r.code = fieldAt(f, 1);
    r.cbrq = dateAt(fieldAt(f, 2), 0, 5, 8);
    r.yhzh = fieldAt(f, 3);
    r.kfmc = fieldAt(f, 4);
    const auto a = number(fieldAt(f, 5));
    const auto b = number(fieldAt(f, 6));
    r.jkrq = compactDate(fieldAt(f, 7));
    r.yybh = fieldAt(f, 9);
    const std::optional<Money> sum = a && b ? Money::checkedAdd(*a, *b) : std::nullopt;
    if (!r.cbrq.isValid() || !sum)
        return std::nullopt;
    r.skje = *sum;
    r.ykje = r.skje;
    if (!postingDateUsable(r, fieldAt(f, 7)))
        return std::nullopt;
    return r;
}

std::optional<ResultRow> readQvb(const QStringList &f)
{
    ResultRow r;
    r.yhzh = fieldAt(f, 1);
    r.code = fieldAt(f, 2);
    r.kfmc = fieldAt(f, 3);
    const auto due = number(fieldAt(f, 6));
    r.cbrq = compactDate(fieldAt(f, 7));
    r.jkrq = compactDate(fieldAt(f, 8));
    r.yybh = fieldAt(f, 9);
    if (!due || !r.cbrq.isValid())
        return std::nullopt;
    r.ykje = *due;
    r.skje = r.yybh == u"1"_s ? *due : Money();
    if (!postingDateUsable(r, fieldAt(f, 8)))
        return std::nullopt;
    return r;
}

} // namespace

BankSite bankSiteOf(const QString &siteCode)
{
    const QString s = siteCode.trimmed();
    if (s.isEmpty())
        return BankSite::Plain;
    if (s == u"QVA"_s)
        return BankSite::QVA;
    if (s == u"QVB"_s)
        return BankSite::QVB;
    if (s == u"QVC"_s)
        return BankSite::QVC;
    return BankSite::Other;
}

QString bankSiteErrorText()
{
    return u"代扣银行参数设置有误！"_s;
}

bool isTextCollectionFile(const QString &fileType)
{
    // A fixed-width column pads with blanks; the case is compared as stored.
    QString t = fileType;
    while (t.endsWith(u' '))
        t.chop(1);
    return t == u".txt"_s;
}

bool siteWritesCollectionText(BankSite site)
{
    return site == BankSite::Plain || site == BankSite::QVA || site == BankSite::QVB;
}

bool siteReadsResultFiles(BankSite site)
{
    return site == BankSite::QVA || site == BankSite::QVB || site == BankSite::QVC;
}

QByteArray collectionLine(BankSite site, const CollectionLine &bill)
{
    QByteArray line;
    switch (site) {
    case BankSite::Plain:
        line = joined({bill.code, bill.yhzh, bill.kfmc, amount(bill.zje), bill.cbrq.toString(u"yyyyMMdd"_s)});
        break;
    case BankSite::QVA:
        line = joined({bill.code, bill.yhzh, bill.kfmc.trimmed(), amount(bill.pwje),
                       amount(bill.sfje + bill.wwf1 + bill.cnje), amount(bill.zje),
                       bill.cbrq.toString(u"yyyy.MM.dd"_s),
                       QString::number(bill.cyear) + QString::number(bill.cmonth).rightJustified(2, u'0')});
        break;
    case BankSite::QVB:
        line = leftAligned(bill.yhzh.trimmed(), 17) + '|' + leftAligned(bill.code.trimmed(), 8) + '|'
            + leftAligned(bill.kfmc.trimmed(), 40) + '|' + rightAligned((bill.pwje + bill.wwf1).toString(2), 13)
            + '|' + rightAligned((bill.sfje + bill.cnje).toString(2), 13) + '|'
            + rightAligned(bill.zje.toString(2), 13) + '|' + toGbk(bill.cbrq.toString(u"yyyyMMdd"_s)) + '|';
        break;
    case BankSite::QVC:
    case BankSite::Other:
        break;
    }
    return line + "\r\n";
}

QString badLineText(int line)
{
    return u"第"_s + QString::number(line) + u"行数据有误，请检查！"_s;
}

QString badSheetText()
{
    return u"导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"_s;
}

ResultReading readResultText(BankSite site, const QByteArray &file)
{
    ResultReading result;
    if (!siteReadsResultFiles(site)) {
        result.error = bankSiteErrorText();
        return result;
    }
    const QList<QByteArray> lines = file.split('\n');
    ReadingSums sums;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray bytes = lines.at(i);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = fromGbk(bytes);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = fieldsOf(line);
        const std::optional<ResultRow> row = site == BankSite::QVB ? readQvb(fields) : readQva(fields);
        if (!row || !sums.add(*row)) {
            result.error = badLineText(int(i) + 1);
            return result;
        }
        result.rows.append(*row);
    }
    return result;
}

ResultReading readResultSheet(const QList<QStringList> &rows)
{
    ResultReading result;
    auto cell = [](const QStringList &row, int column) { // 1-based
        return column <= row.size() ? row.at(column - 1).trimmed() : QString();
    };
    ReadingSums sums;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        if (cell(row, 2).isEmpty())
            break;
        ResultRow r;
        r.code = cell(row, 2);
        r.cbrq = compactDate(cell(row, 3));
        r.kfmc = cell(row, 4);
        r.yhzh = cell(row, 5);
        const auto due = number(cell(row, 6));
        const auto debited = number(cell(row, 7));
        r.jkrq = compactDate(cell(row, 14));
        r.yybh = cell(row, 16).left(7);
        if (!r.cbrq.isValid() || !due || !debited) {
            result.error = badSheetText();
            return result;
        }
        r.ykje = *due;
        r.skje = *debited;
        if (!postingDateUsable(r, cell(row, 14)) || !sums.add(r)) {
            result.error = badSheetText();
            return result;
        }
        result.rows.append(r);
    }
    return result;
}

ResultCounts countResult(const QList<ResultRow> &rows)
{
    ResultCounts c;
    for (const ResultRow &r : rows) {
        if (!r.skje.isZero()) {
            ++c.successful;
            c.successfulSum += r.skje;
        } else {
            ++c.failed;
            c.failedSum += r.ykje;
        }
    }
    return c;
}

} // namespace tapbill
