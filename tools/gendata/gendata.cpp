// A realistic office for benchmarks and manual trials: reference lists, customers, a year of bills with
// readings and payments, and the records around them (meter changes, bank mailing records, large-meter
// and master-meter readings).

#include "gendata/gendata.h"

#include "gendata/bulkinsert.h"

#include "charging/schema_charging.h"
#include "core/schema/schema_step.h"
#include "customers/schema_customers.h"
#include "platform/data/database.h"
#include "platform/data/money.h"
#include "platform/data/schema.h"
#include "reading/schema_reading.h"
#include "reports/schema_reports.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace tapbill::gendata {

namespace {

constexpr int kCustomersPerBook = 500;
constexpr int kAreas = 8;
constexpr int kReaders = 20;
constexpr int kMasterMeters = 40;
constexpr int kCashiers = 5;
// Operator 00001 posts the bank debits; 00002 to 00006 are the cashiers; 00002 also prints the bills of
// the books collected at the door (continuous printing).
constexpr int kBankOperator = 1;
constexpr int kPrintingOperator = 2;
// About 2% of the meters are changed in a year: a chance of 10 in 6000 per customer and month.
constexpr int kChangesPer6000 = 10;
// The office's meter type, origin, service life and price, as its calibre list holds them.
constexpr int kServiceLife = 6;

const char16_t *const kSurnames[] = {
    u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周", u"徐", u"孙", u"马", u"朱", u"胡", u"郭", u"何",
    u"高", u"林", u"罗", u"郑", u"梁", u"谢", u"宋", u"唐", u"许", u"韩", u"冯", u"邓", u"曹", u"彭", u"曾", u"肖", u"田",
    u"董", u"袁", u"潘", u"于", u"蒋", u"蔡", u"余", u"杜", u"叶", u"程", u"苏", u"魏", u"吕", u"丁", u"任", u"沈", u"欧阳"};
const char16_t kGivenChars[] = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚华建国志红玉春梅海燕金凤晓东文斌鹏飞雪婷玲俊辉凯"
                               u"欣怡涵宇轩浩然思琪佳慧家豪振宏德福荣庆";
const char16_t *const kDistricts[] = {u"城关区", u"东城区", u"西城区", u"南湖区", u"北山区", u"开发区"};
const char16_t *const kRoads[] = {u"人民路", u"解放路", u"中山路", u"建设路", u"和平街", u"文化路", u"新华路",
                                   u"胜利街", u"光明路", u"青年路", u"朝阳路", u"东风路", u"滨江路", u"学府路",
                                   u"工业大道", u"花园街", u"长安街", u"幸福路", u"团结路", u"民主路"};
const char16_t *const kTrades[] = {u"商行", u"饭店", u"有限公司", u"超市", u"宾馆", u"洗车场", u"学校", u"医院"};

struct Category
{
    const char16_t *code;
    const char16_t *name;
    const char *price;
};
const Category kCategories[] = {{u"1", u"居民生活用水", "2.100"},
                                {u"2", u"行政事业用水", "2.900"},
                                {u"3", u"工业用水", "3.200"},
                                {u"4", u"经营服务用水", "3.800"},
                                {u"5", u"特种行业用水", "8.000"}};

struct Calibre
{
    const char16_t *code;
    int minimum;
    int rollOver;
    int dailyFlow;
};
const Calibre kCalibres[] = {{u"15", 0, 9999, 3},      {u"20", 0, 9999, 5},       {u"25", 5, 99999, 8},
                             {u"40", 10, 99999, 20},   {u"50", 20, 999999, 30},   {u"80", 30, 999999, 80},
                             {u"100", 50, 999999, 120}};

const Calibre &calibreOf(const QString &code)
{
    for (const Calibre &c : kCalibres) {
        if (code == QStringView(c.code))
            return c;
    }
    return kCalibres[0];
}

// What a meter shows `volume` m³ after `previous`. Past its highest reading `rollOver` it starts again
// from 0, the step from the highest reading to 0 counting nothing, as the bill computation counts it:
// from the two readings it finds `volume` again.
qint64 readingAfter(qint64 previous, qint64 volume, qint64 rollOver)
{
    const qint64 reading = previous + volume;
    return reading > rollOver ? reading - rollOver : reading;
}

Money yuan(const char *text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

// volume × price, rounded half away from zero to `decimals`.
Money times(qint64 volume, Money price, int decimals = 2)
{
    return Money::fromRaw(price.raw() * volume).rounded(decimals);
}

Money timesShare(qint64 volume, Money price, Money share, int decimals)
{
    // price and share both carry four decimals.
    const __int128 v = static_cast<__int128>(price.raw()) * share.raw() * volume;
    const __int128 half = v >= 0 ? Money::Scale / 2 : -Money::Scale / 2;
    return Money::fromRaw(static_cast<qint64>((v + half) / Money::Scale)).rounded(decimals);
}

// One reading period of a large meter: the daily readings are spread over it.
struct Period
{
    QDate from, to;
    qint64 start = 0;  // the bill's previous reading (a new meter's first reading after a change)
    qint64 volume = 0; // metered on this meter in the period
};

struct Customer
{
    QString code, hm, dz, zbxh, book, area, zbbh, yslb, pwlb, wwflb, sbxh, jffs, yhbh, yhzh, xtl, phone, state;
    QString tsdm;               // 'A' town, 'B' village
    QString zjsh;               // value-added-tax number; empty for everyone else
    QString kfmc, yhhth, ytbh;  // bank account holder, the bank's customer number, mailing key
    bool ytbz = false;          // debit bills posted
    QDate kfrq;                 // debit agreement
    QString sbno, lxbh;         // meter number and type
    QDate gsrq, hbrq;           // meter installed; meter last changed
    int bookNumber = 0;
    int bookPosition = 0;
    int master = -1;            // index of the master meter, -1 for none
    int baseVolume = 10;
    int persons = 0;
    bool tiered = false;
    bool large = false;         // followed by daily readings
    qint64 reading = 0;
    qint64 previousReading = 0;
    qint64 lastVolume = 0;
    QDate lastReadingDate;
    QDate created;
    int lastYear = 0, lastMonth = 0;
    std::vector<Period> periods; // large meters only
};

// "yyyy-MM-dd HH:mm:ss" as the database layer stores dates, without going through the local time
// zone (which looks at the zone file on every call).
QString stampText(const QDate &d, const QTime &t = QTime(0, 0))
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second());
    return QString::fromLatin1(buffer);
}

// Bill rows handed from the thread that makes them to the one that writes them, a few chunks at a time.
constexpr qsizetype kChunkRows = 4000;

struct Chunk
{
    QList<QVariantList> rows;
    bool monthDone = false; // the last chunk of its month
};

class ChunkQueue
{
public:
    // False once the writer gave up.
    bool push(Chunk chunk)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_cancelled || m_chunks.size() < kMaxChunks; });
        if (m_cancelled)
            return false;
        m_chunks.push_back(std::move(chunk));
        m_changed.notify_all();
        return true;
    }

    bool pop(Chunk *chunk)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_cancelled || !m_chunks.empty(); });
        if (m_chunks.empty())
            return false;
        *chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        m_changed.notify_all();
        return true;
    }

    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }

private:
    static constexpr size_t kMaxChunks = 8;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_chunks;
    bool m_cancelled = false;
};

class Generator
{
public:
    Generator(Database &db, const Options &options, const std::function<void(const QString &)> &progress)
        : m_db(db)
        , m_options(options)
        , m_progress(progress)
        , m_random(options.seed)
    {
    }

    bool run(QString *error);

private:
    // Money as the bulk rows take it.
    static QVariant money(Money m) { return QVariant::fromValue(m); }
    QVariant stamp(const QDate &d, const QTime &t) const { return stampText(d, t); }
    QVariant day(const QDate &d) const { return d.isValid() ? QVariant(stampText(d)) : QVariant(QMetaType::fromType<QString>()); }
    static QVariant text(const QString &s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); }
    int pick(int bound) { return int(m_random.bounded(bound)); }
    bool chance(int percent) { return pick(100) < percent; }
    QString digits(int count)
    {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar(u'0' + pick(10));
        return s;
    }
    void say(const QString &line)
    {
        if (m_progress)
            m_progress(line + u"（%1 秒）"_s.arg(m_clock.elapsed() / 1000.0, 0, 'f', 1));
    }

    bool exec(const QString &sql, const QVariantMap &params = {}) { return m_db.exec(sql, params); }
    bool referenceLists();
    void makeCustomers();
    void addMailingRecord(Customer &c, bool company);
    bool writeBills();
    // Registers a meter change before `readOn` and answers the new meter's first reading.
    qint64 changeMeter(Customer &c, const QDate &readOn, qint64 previous, qint64 partial, bool approved);
    void registerPendingChanges(const QDate &until);
    bool writeCustomers();
    // Starts the transaction that loads `table` into `insert`: on PostgreSQL the table is emptied in
    // it, so that the rows can be written frozen and need no vacuum afterwards (the generator fills
    // only a new database, whose tables are empty anyway).
    bool beginLoad(BulkInsert &insert, const QString &table);
    bool writeRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows);
    bool writeLargeMeters();
    bool sideBySide(const QStringList &statements);
    bool createIndexes(const QStringList &tables);
    bool analyze(const QStringList &largeTables);
    bool writeMasterReadings(const QDate &firstMonth);
    QString readerCode(const Customer &c) const { return u"%1"_s.arg((c.bookNumber - 1) % kReaders + 1, 2, 10, QChar(u'0')); }
    QString mobile() { return u"13"_s + digits(9); }
    QString idNumber();
    QString creditCode();
    bool begin() { return m_db.begin(); }
    bool commit() { return m_db.commit(); }

    QString personName()
    {
        QString name = QString::fromUtf16(kSurnames[pick(std::size(kSurnames))]);
        const int given = chance(70) ? 2 : 1;
        for (int i = 0; i < given; ++i)
            name += QChar(kGivenChars[pick(std::size(kGivenChars) - 1)]);
        return name;
    }

    Database &m_db;
    Options m_options;
    std::function<void(const QString &)> m_progress;
    QRandomGenerator m_random;
    QElapsedTimer m_clock;
    QList<Customer> m_customers;
    QHash<QString, Money> m_prices;
    int m_books = 0;
    QStringList m_readerNames;
    QList<QVariantList> m_mailing;      // ytzl
    QList<QVariantList> m_meterChanges; // hbjl
    int m_newMeters = 0;
    // The volume the customers of each master meter used, per bill month.
    QList<QList<qint64>> m_masterVolumes;
};

// A citizen's identity number: region, birth date, sequence and the check character of the standard.
QString Generator::idNumber()
{
    static const char *const regions[] = {"330102", "330103", "330104", "330105", "330106", "330108", "330110"};
    const QDate born = QDate(1940, 1, 1).addDays(pick(22000));
    QString n = QString::fromLatin1(regions[pick(std::size(regions))]) + born.toString(u"yyyyMMdd"_s) + digits(3);
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (n.at(i).unicode() - u'0') * weights[i];
    return n + QChar(u"10X98765432"[sum % 11]);
}

// A company's unified credit code, which is also its tax number: kind, region, organisation code and
// the check character of the standard.
QString Generator::creditCode()
{
    static const char16_t alphabet[] = u"0123456789ABCDEFGHJKLMNPQRTUWXY";
    static const int weights[] = {1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28};
    QString n = u"913301"_s + digits(2);
    for (int i = 0; i < 9; ++i)
        n += QChar(alphabet[pick(31)]);
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += int(std::u16string_view(alphabet).find(n.at(i).unicode())) * weights[i];
    return n + QChar(alphabet[(31 - sum % 31) % 31]);
}

bool Generator::referenceLists()
{
    // Late fees from day 15 of the next month, 3 per mille a day.
    if (!exec(u"UPDATE cnjrq SET a1 = '15', a2 = :a2, a3 = 1, a5 = 0, bj = 0"_s, {{u"a2"_s, QVariant::fromValue(yuan("0.003"))}}))
        return false;
    for (const Category &c : kCategories) {
        m_prices.insert(QString::fromUtf16(c.code), yuan(c.price));
        if (!exec(u"INSERT INTO rate (yslb, yhlb, price, fjf) VALUES (:a, :b, :c, 0)"_s,
                  {{u"a"_s, QString::fromUtf16(c.code)}, {u"b"_s, QString::fromUtf16(c.name)},
                   {u"c"_s, QVariant::fromValue(yuan(c.price))}}))
            return false;
    }
    const QStringList sewage[] = {{u"1"_s, u"居民污水"_s, u"0.80"_s, u"1.000"_s}, {u"2"_s, u"非居民污水"_s, u"1.20"_s, u"0.900"_s},
                                  {u"3"_s, u"免收污水费"_s, u"0"_s, u"0"_s}};
    for (const QStringList &s : sewage) {
        if (!exec(u"INSERT INTO pwlb (a1, a2, a3, a5, dj1, bl1, dj2, bl2) VALUES (:a, :b, :c, :d, :c, 1, 0, 0)"_s,
                  {{u"a"_s, s[0]}, {u"b"_s, s[1]}, {u"c"_s, QVariant::fromValue(Money::parse(s[2]).value())},
                   {u"d"_s, QVariant::fromValue(Money::parse(s[3]).value())}}))
            return false;
    }
    if (!exec(u"INSERT INTO wwflb (bh, mc, dj, dw, je, lb) VALUES ('A', '按水量收卫生费', 0.15, '方', 0, 0), "
              "('B', '商铺定额卫生费', 0, '户', 10, 1)"_s))
        return false;
    for (const Calibre &c : kCalibres) {
        if (!exec(u"INSERT INTO ratesb (sbxh, jbxf, kdjxz, sblx, sbcd, xyqx, dj, rysl) VALUES (:a, :b, :c, 'LXS', "
                  "'宁波', 6, 120, :d)"_s,
                  {{u"a"_s, QString::fromUtf16(c.code)}, {u"b"_s, c.minimum}, {u"c"_s, c.rollOver}, {u"d"_s, c.dailyFlow}}))
            return false;
    }
    if (!exec(u"INSERT INTO sblx (lxbh, mc, sbcd, syqx, sbdj) VALUES ('LXS', '旋翼式水表', '宁波', 6, 120), "
              "('LXR', '容积式水表', '杭州', 8, 260), ('LXL', '水平螺翼式水表', '上海', 10, 900)"_s)
        || !exec(u"INSERT INTO hbyy (bh, yymc) VALUES ('01', '水表损坏'), ('02', '使用期到'), ('03', '口径变更')"_s)
        || !exec(u"INSERT INTO qtxm (bh, name) VALUES ('01', '接水工程费'), ('02', '补办磁卡费')"_s)
        // Site QVA: collection files in its layout, result files read as text or as a spreadsheet.
        || !exec(u"UPDATE syscs1 SET name = 'QVA' WHERE bh = 'DW'"_s)
        || !exec(u"INSERT INTO dkyh (yhbh, yhmc, filetype, lock) VALUES ('1', '中国工商银行', '.xls', 0), "
                 "('2', '中国农业银行', '.txt', 0), ('3', '中国建设银行', '.xls', 0)"_s)
        || !exec(u"INSERT INTO kkyy (bh, name) VALUES ('1', '扣款成功'), ('2', '余额不足'), ('3', '帐户不符')"_s)
        || !exec(u"INSERT INTO jtlb (bh, name, rs, sl, meno) VALUES ('01', '居民阶梯水价', 4, 5, '四口之家')"_s)
        || !exec(u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('01', 1, '第一阶梯', 0, 22, 1, 4, 5), "
                 "('01', 2, '第二阶梯', 22, 30, 1.5, 4, 5), ('01', 3, '第三阶梯', 30, 9999999999999, 2, 4, 5)"_s)
        || !exec(u"INSERT INTO bhlb (tsdm, tsmc) VALUES ('A', '城区'), ('B', '郊区')"_s))
        return false;
    for (int i = 1; i <= kReaders; ++i) {
        m_readerNames.append(personName());
        if (!exec(u"INSERT INTO cbyk (bh, name) VALUES (:a, :b)"_s,
                  {{u"a"_s, u"%1"_s.arg(i, 2, 10, QChar(u'0'))}, {u"b"_s, m_readerNames.constLast()}}))
            return false;
    }
    for (int i = 2; i <= kCashiers + 1; ++i) {
        if (!exec(u"INSERT INTO mmk (dm, xm, pw, cnje, lsh, sf_no, wf_no) VALUES (:a, :b, '', 5, 1, 0, 0)"_s,
                  {{u"a"_s, u"%1"_s.arg(i, 5, 10, QChar(u'0'))}, {u"b"_s, personName()}}))
            return false;
    }
    for (int i = 1; i <= kMasterMeters; ++i) {
        if (!exec(u"INSERT INTO zbzl (zbbh, zbmc, dz, sbxh, byxzds) VALUES (:a, :b, :c, '100', 0)"_s,
                  {{u"a"_s, u"%1"_s.arg(i, 6, 10, QChar(u'0'))}, {u"b"_s, u"%1号总表"_s.arg(i)},
                   {u"c"_s, QString(QString::fromUtf16(kRoads[i % std::size(kRoads)]) + u"泵房"_s)}}))
            return false;
    }
    m_books = (m_options.customers + kCustomersPerBook - 1) / kCustomersPerBook;
    for (int a = 1; a <= kAreas; ++a) {
        if (!exec(u"INSERT INTO cbjda (bh, name, lb, parent, bmpid, cbid) VALUES (:a, :b, 0, NULL, 0, 1)"_s,
                  {{u"a"_s, u"Q%1"_s.arg(a, 3, 10, QChar(u'0'))},
                   {u"b"_s, QString(QString::fromUtf16(kDistricts[(a - 1) % std::size(kDistricts)]) + u"%1片"_s.arg(a))}}))
            return false;
    }
    for (int b = 1; b <= m_books; ++b) {
        const int count = std::min(kCustomersPerBook, m_options.customers - (b - 1) * kCustomersPerBook);
        if (!exec(u"INSERT INTO cbjda (bh, name, lb, parent, cby, bmpid, cbid) VALUES (:a, :b, 1, :c, :d, 1, :e)"_s,
                  {{u"a"_s, u"%1"_s.arg(b, 4, 10, QChar(u'0'))}, {u"b"_s, u"第%1抄表册"_s.arg(b)},
                   {u"c"_s, u"Q%1"_s.arg((b - 1) % kAreas + 1, 3, 10, QChar(u'0'))},
                   {u"d"_s, u"%1"_s.arg((b - 1) % kReaders + 1, 2, 10, QChar(u'0'))}, {u"e"_s, count}}))
            return false;
    }
    return true;
}

void Generator::makeCustomers()
{
    m_customers.reserve(m_options.customers);
    const QDate until = m_options.until.isValid() ? m_options.until : QDate::currentDate();
    qsizetype lastCompanyOnDebit = -1;
    for (int i = 1; i <= m_options.customers; ++i) {
        Customer c;
        c.code = u"%1"_s.arg(i, 8, 10, QChar(u'0'));
        c.bookNumber = (i - 1) / kCustomersPerBook + 1;
        c.bookPosition = (i - 1) % kCustomersPerBook + 1;
        c.book = u"%1"_s.arg(c.bookNumber, 4, 10, QChar(u'0'));
        const int area = (c.bookNumber - 1) % kAreas;
        c.area = u"Q%1"_s.arg(area + 1, 3, 10, QChar(u'0'));
        // The first five areas are the town, the others villages.
        c.tsdm = area < 5 ? u"A"_s : u"B"_s;
        c.zbxh = c.book + u"%1"_s.arg(c.bookPosition, 6, 10, QChar(u'0'));
        const int kind = pick(100);
        c.yslb = kind < 85 ? u"1"_s : kind < 90 ? u"2"_s : kind < 94 ? u"3"_s : kind < 99 ? u"4"_s : u"5"_s;
        const bool resident = c.yslb == u"1"_s;
        c.hm = resident ? personName()
                        : QString(QString::fromUtf16(kRoads[pick(std::size(kRoads))]).left(2) + personName().left(1)
                                  + QString::fromUtf16(kTrades[pick(std::size(kTrades))]));
        c.dz = QString::fromUtf16(kDistricts[pick(std::size(kDistricts))]) + QString::fromUtf16(kRoads[pick(std::size(kRoads))])
            + u"%1号%2栋%3单元%4室"_s.arg(pick(300) + 1).arg(pick(20) + 1).arg(pick(6) + 1).arg((pick(18) + 1) * 100 + pick(4) + 1);
        c.pwlb = chance(3) ? u"3"_s : resident ? u"1"_s : u"2"_s;
        c.wwflb = resident ? (chance(60) ? u"A"_s : u"Z"_s) : (chance(50) ? u"B"_s : u"A"_s);
        const int calibre = resident ? (chance(90) ? 0 : 1) : 1 + pick(6);
        c.sbxh = QString::fromUtf16(kCalibres[calibre].code);
        c.baseVolume = resident ? 6 + pick(20) : c.yslb == u"3"_s ? 100 + pick(1500) : 20 + pick(180);
        c.tiered = resident && chance(40);
        c.persons = c.tiered ? 2 + pick(5) : 0;
        // A quarter of the businesses pay value-added tax and have their tax number on file.
        if (!resident && chance(25))
            c.zjsh = creditCode();
        c.jffs = chance(12) ? u"3"_s : u"2"_s;
        c.xtl = chance(60) ? mobile() : QString();
        c.phone = chance(50) ? u"0571-8"_s + digits(7) : QString();
        if (chance(20)) {
            c.master = pick(kMasterMeters);
            c.zbbh = u"%1"_s.arg(c.master + 1, 6, 10, QChar(u'0'));
        }
        const int state = pick(1000);
        c.state = state < 985 ? u"01"_s : state < 995 ? u"02"_s : u"05"_s;
        c.created = QDate(2000, 1, 1).addDays(pick(4000));
        c.gsrq = c.created;
        c.sbno = u"B"_s + c.code;
        // Meters of 50 mm and more are screw meters; about one in fifty of them is followed daily.
        c.lxbh = calibre >= 4 ? u"LXL"_s : u"LXS"_s;
        c.large = calibre >= 4 && c.state == u"01"_s && chance(2);
        if (c.large)
            c.baseVolume = 300 + pick(3000);
        c.reading = pick(3000);
        if (c.jffs == u"3"_s) {
            // Several meters of one business may be paid from one account under one mailing record.
            if (!resident && lastCompanyOnDebit >= 0 && chance(15)) {
                const Customer &payer = m_customers.at(lastCompanyOnDebit);
                c.yhbh = payer.yhbh;
                c.yhzh = payer.yhzh;
                c.kfmc = payer.kfmc;
                c.yhhth = payer.yhhth;
                c.kfrq = payer.kfrq;
                c.ytbh = payer.ytbh;
                c.ytbz = payer.ytbz;
            } else {
                c.yhbh = QString::number(1 + pick(3));
                c.yhzh = u"6222"_s + digits(15);
                c.kfmc = c.hm;
                c.yhhth = digits(12);
                c.kfrq = std::min(c.created.addDays(pick(900)), until.addDays(-1));
                // Most debit customers are registered with a mailing record of their own.
                if (chance(60))
                    addMailingRecord(c, !resident);
            }
            if (!resident)
                lastCompanyOnDebit = m_customers.size();
        }
        m_customers.append(std::move(c));
    }
}

void Generator::addMailingRecord(Customer &c, bool company)
{
    c.ytbh = c.zbxh;
    c.ytbz = chance(30);
    const QString contact = company ? personName() : c.hm;
    const QString phone = mobile();
    m_mailing.append({c.zbxh, c.yhzh, c.kfmc, c.yhbh, c.yhhth, day(c.kfrq), company ? u"营业执照"_s : u"身份证"_s,
                      company ? (c.zjsh.isEmpty() ? creditCode() : c.zjsh) : idNumber(), contact, phone, c.ytbz ? 1 : 0,
                      c.ytbz ? QVariant(u"3100%1"_s.arg(pick(100), 2, 10, QChar(u'0'))) : text({}),
                      c.ytbz ? QVariant(c.dz) : text({}), c.ytbz ? QVariant(contact) : text({}),
                      c.ytbz ? QVariant(phone) : text({}), text({})});
}

bool Generator::writeBills()
{
    const QStringList columns{
        u"code"_s, u"hm"_s, u"dz"_s, u"zbxh"_s, u"cbch"_s, u"qhbh"_s, u"zbbh"_s, u"sbxh"_s, u"yslb"_s, u"yhlb"_s,
        u"cby"_s, u"jffs"_s, u"cbzq"_s, u"sbztbh"_s, u"cyear"_s, u"cmonth"_s, u"cbrq"_s, u"scbrq"_s, u"shyf"_s,
        u"syxzds"_s, u"byxzds"_s, u"ysds"_s, u"jmsy"_s, u"jbxf"_s, u"sysl"_s, u"bs"_s, u"price"_s, u"sfje"_s,
        u"pwlb"_s, u"pwdj"_s, u"pwje"_s, u"wwflb"_s, u"wwfdj"_s, u"wwf"_s, u"qt1"_s, u"cnj"_s, u"cnjts"_s,
        u"cnje"_s, u"zje"_s, u"jtbj"_s, u"jtbh"_s, u"rs"_s, u"j1sl"_s, u"j2sl"_s, u"j3sl"_s, u"j1bl"_s, u"j2bl"_s,
        u"j3bl"_s, u"yjbz"_s, u"jkrq"_s, u"sky"_s, u"skfsbh"_s, u"skfs"_s, u"lsh"_s, u"sf_no"_s, u"yhbh"_s,
        u"yhzh"_s, u"autoc"_s, u"cbbz"_s, u"inputfs"_s, u"jby"_s, u"tsdm"_s, u"wf_no"_s, u"skbj"_s, u"pr_sf"_s,
        u"pr_pw"_s};
    BulkInsert insert(m_db, u"cb"_s, columns);
    const QDate until = m_options.until.isValid() ? m_options.until : QDate::currentDate();
    const QDate firstMonth = QDate(until.year(), until.month(), 1).addMonths(-m_options.months);
    // Each operator's next receipt serial, water-fee invoice and sewage-fee invoice; continuous
    // printing numbers its receipts from a serial of its own.
    QList<qint64> serials(kCashiers + 2, 1);
    QList<qint64> invoices(kCashiers + 2, 1);
    QList<qint64> sewageInvoices(kCashiers + 2, 1);
    qint64 printedSerial = 1;
    const Money sewage[] = {yuan("0.80"), yuan("1.20"), Money()};
    const Money sewageShare[] = {yuan("1"), yuan("0.9"), Money()};
    const Money sanitationPrice = yuan("0.15");
    const Money shopFee = yuan("10");
    const QVariant noDate(QMetaType::fromType<QString>());
    const QVariant noText(QMetaType::fromType<QString>());
    m_masterVolumes = QList<QList<qint64>>(kMasterMeters, QList<qint64>(m_options.months, 0));
    auto number = [](qint64 n) { return u"%1"_s.arg(n, 8, 10, QChar(u'0')); };

    // The rows are made on a second thread while this one writes them: on SQLite the two halves of
    // the work take about as long as each other. The maker may run a few chunks ahead.
    ChunkQueue queue;
    std::thread maker([&] {
        for (int m = 0; m < m_options.months; ++m) {
            const QDate month = firstMonth.addMonths(m);
            const int monthsBack = m_options.months - m; // 1 = the last month
            const int paidShare = monthsBack == 1 ? 45 : monthsBack == 2 ? 80 : 96;
            const QString shyf = u"%1年%2月"_s.arg(month.year()).arg(month.month());
            Chunk chunk;
            chunk.rows.reserve(kChunkRows);
            for (Customer &c : m_customers) {
                if (c.state == u"05"_s)
                    continue;
                const QDate readOn(month.year(), month.month(), 5 + (c.bookPosition % 20));
                const bool suspended = c.state == u"02"_s;
                const qint64 volume = suspended ? 0 : std::max<qint64>(0, c.baseVolume * (70 + pick(61)) / 100);
                qint64 previous = c.reading;
                // What the old meter measured before it was changed in this period; the bill adds it
                // to what the new meter measured.
                qint64 partial = 0;
                if (!suspended && c.lastReadingDate.isValid() && pick(6000) < kChangesPer6000) {
                    partial = volume * (10 + pick(80)) / 100;
                    previous = changeMeter(c, readOn, previous, partial, true);
                }
                const qint64 metered = volume - partial;
                const qint64 current = readingAfter(previous, metered, calibreOf(c.sbxh).rollOver);
                const Money price = m_prices.value(c.yslb);
                Money water;
                Money t1, t2, t3;
                if (c.tiered) {
                    const qint64 extra = std::max(0, c.persons - 4) * 5;
                    const qint64 b1 = 22 + extra, b2 = 30 + extra;
                    const qint64 v1 = std::min(volume, b1), v2 = std::clamp<qint64>(volume - b1, 0, b2 - b1),
                                 v3 = std::max<qint64>(0, volume - b2);
                    t1 = Money::fromYuan(v1);
                    t2 = Money::fromYuan(v2);
                    t3 = Money::fromYuan(v3);
                    // Steps at 1, 1.5 and 2 times the price.
                    water = Money::fromRaw(price.raw() * v1 + price.raw() * v2 * 3 / 2 + price.raw() * v3 * 2).rounded(2);
                } else {
                    water = times(volume, price);
                }
                const int sewageClass = c.pwlb.toInt() - 1;
                const Money sewageFee = timesShare(volume, sewage[sewageClass], sewageShare[sewageClass], 1);
                const Money sanitation = c.wwflb == u"A"_s ? times(volume, sanitationPrice) : Money();
                const Money fixed = c.wwflb == u"B"_s ? shopFee : Money();
                const Money total = water + sewageFee + sanitation + fixed;

                QString state = total.isZero() ? u"3"_s : u"0"_s;
                QVariant paidAt = noDate, cashier = noText, way = noText, wayName = noText, serial = noText,
                         invoice = noText, sewageInvoice = noText, printed = noText;
                const bool bank = c.jffs == u"3"_s;
                // The books collected at the door: every bill is printed in one run a few days after the
                // reading and counts as paid once the collector brings the money in.
                const bool door = !bank && c.bookNumber % 10 == 3;
                if (!total.isZero() && door) {
                    state = chance(paidShare) ? u"1"_s : u"0"_s;
                    paidAt = stamp(std::min(readOn.addDays(2 + pick(5)), until.addDays(-1)), QTime(9, pick(60), pick(60)));
                    cashier = u"%1"_s.arg(kPrintingOperator, 5, 10, QChar(u'0'));
                    way = u"001"_s;
                    wayName = u"现金"_s;
                    serial = number(printedSerial++);
                    invoice = number(invoices[kPrintingOperator]++);
                    printed = u"C"_s;
                } else if (!total.isZero() && (bank ? monthsBack > 1 : chance(paidShare))) {
                    state = u"1"_s;
                    const int who = bank ? kBankOperator : 2 + pick(kCashiers);
                    // Paid a few days after the reading, never after the office's last day.
                    paidAt = stamp(std::min(readOn.addDays(3 + pick(25)), until.addDays(-1)),
                                   QTime(8 + pick(9), pick(60), pick(60)));
                    cashier = u"%1"_s.arg(who, 5, 10, QChar(u'0'));
                    way = bank ? u"006"_s : u"001"_s;
                    wayName = bank ? u"银行代扣"_s : u"现金"_s;
                    serial = number(serials[who]++);
                    // The water-fee invoice covers the water fee, the sewage-fee invoice the sewage and
                    // volume-based sanitation fees; a bill with neither takes no such number.
                    if (!water.isZero())
                        invoice = number(invoices[who]++);
                    if (!sewageFee.isZero() || !sanitation.isZero())
                        sewageInvoice = number(sewageInvoices[who]++);
                }
                const QVariantList row{
                    c.code, c.hm, c.dz, c.zbxh, c.book, c.area, text(c.zbbh), c.sbxh, c.yslb,
                    QString::fromUtf16(kCategories[c.yslb.toInt() - 1].name), readerCode(c), c.jffs, u"1"_s, c.state,
                    month.year(), month.month(), day(readOn), day(c.lastReadingDate), shyf, previous, current, metered,
                    partial, 0, volume, 1, money(price), money(water), c.pwlb, money(sewage[sewageClass]),
                    money(sewageFee), c.wwflb, money(c.wwflb == u"A"_s ? sanitationPrice : Money()), money(sanitation),
                    money(fixed), 0, 0, money(Money()), money(total), c.tiered ? 1 : 0,
                    c.tiered ? QVariant(u"01"_s) : noText, c.persons, money(t1), money(t2), money(t3),
                    money(c.tiered ? yuan("1") : Money()), money(c.tiered ? yuan("1.5") : Money()),
                    money(c.tiered ? yuan("2") : Money()), state, paidAt, cashier, way, wayName, serial, invoice,
                    text(c.yhbh), text(c.yhzh), 1, 1, u"1"_s, u"00001"_s, c.tsdm, sewageInvoice, printed,
                    invoice.isNull() ? 0 : 1, sewageInvoice.isNull() ? 0 : 1};
                chunk.rows.append(row);
                if (chunk.rows.size() == kChunkRows) {
                    if (!queue.push(std::move(chunk)))
                        return;
                    chunk = Chunk();
                    chunk.rows.reserve(kChunkRows);
                }
                if (c.large && c.lastReadingDate.isValid())
                    c.periods.push_back({c.lastReadingDate, readOn, previous, metered});
                if (c.master >= 0)
                    m_masterVolumes[c.master][m] += volume;
                c.previousReading = previous;
                c.reading = current;
                c.lastVolume = volume;
                c.lastReadingDate = readOn;
                c.lastYear = month.year();
                c.lastMonth = month.month();
            }
            chunk.monthDone = true;
            if (!queue.push(std::move(chunk)))
                return;
        }
    });
    auto stopMaker = [&] {
        queue.cancel();
        maker.join();
        return false;
    };

    // SQLite commits month by month; PostgreSQL loads every month in the one transaction that emptied
    // the table, which frozen rows require.
    const bool monthly = (m_db.kind() == Database::Kind::SQLite);
    if (!monthly && !beginLoad(insert, u"cb"_s))
        return stopMaker();
    for (int m = 0; m < m_options.months; ++m) {
        const QDate month = firstMonth.addMonths(m);
        if (monthly && !begin())
            return stopMaker();
        if (!exec(u"INSERT INTO cbyfzl (cyear, cmonth, rq, cls, jbr, defa) VALUES (:y, :m, :rq, 0, '系统管理员', 0)"_s,
                  {{u"y"_s, month.year()}, {u"m"_s, month.month()}, {u"rq"_s, month}}))
            return stopMaker();
        for (;;) {
            Chunk chunk;
            if (!queue.pop(&chunk))
                return stopMaker();
            for (const QVariantList &row : std::as_const(chunk.rows)) {
                if (!insert.add(row))
                    return stopMaker();
            }
            if (chunk.monthDone)
                break;
        }
        if (!insert.flush() || (monthly && !commit()))
            return stopMaker();
        say(u"账单 %1年%2月（%3/%4 月）"_s.arg(month.year()).arg(month.month()).arg(m + 1).arg(m_options.months));
    }
    maker.join();
    if (!monthly && !commit())
        return false;
    if (!begin())
        return false;
    for (int who = 1; who <= kCashiers + 1; ++who) {
        if (!exec(u"UPDATE mmk SET lsh = :lsh, sf_no = :no, wf_no = :wno WHERE dm = :dm"_s,
                  {{u"lsh"_s, serials[who]}, {u"no"_s, invoices[who]}, {u"wno"_s, sewageInvoices[who]},
                   {u"dm"_s, u"%1"_s.arg(who, 5, 10, QChar(u'0'))}}))
            return false;
    }
    if (!exec(u"UPDATE yhlsh SET lsh = :lsh"_s, {{u"lsh"_s, printedSerial}}))
        return false;
    return commit();
}

// A meter changed between the last reading and `readOn`, after the old meter had measured `partial`
// beyond `previous`. Approved changes are carried into the customer's archive row.
qint64 Generator::changeMeter(Customer &c, const QDate &readOn, qint64 previous, qint64 partial, bool approved)
{
    const int span = std::max<qint64>(1, c.lastReadingDate.daysTo(readOn) - 1);
    const QDate changedOn = c.lastReadingDate.addDays(1 + pick(span));
    const int roll = pick(100);
    const QString reason = roll < 55 ? u"01"_s : roll < 90 ? u"02"_s : u"03"_s; // broken, worn out, calibre change
    QString calibre = c.sbxh;
    if (reason == u"03"_s) {
        int i = 0;
        while (QStringView(kCalibres[i].code) != c.sbxh && i + 1 < int(std::size(kCalibres)))
            ++i;
        calibre = QString::fromUtf16(kCalibres[i == 0 ? 1 : chance(50) && i + 1 < int(std::size(kCalibres)) ? i + 1 : i - 1].code);
    }
    const qint64 finalReading = readingAfter(previous, partial, calibreOf(c.sbxh).rollOver);
    const qint64 firstReading = chance(90) ? 0 : pick(10);
    const QString number = u"H%1%2"_s.arg(changedOn.year()).arg(++m_newMeters, 6, 10, QChar(u'0'));
    const bool company = c.yslb != u"1"_s;
    const int remark = pick(10);
    m_meterChanges.append({c.code, c.hm, previous, finalReading, text({}), firstReading, day(changedOn), day(changedOn),
                           kServiceLife, calibre, c.sbxh, day(changedOn),
                           remark == 0 ? QVariant(u"旧表已回收"_s) : remark == 1 ? QVariant(u"表井积水，已清理"_s) : text({}),
                           chance(5) ? QVariant(u"用户认可新表底度"_s) : text({}), u"宁波"_s, money(yuan("120")), number,
                           reason, approved ? 1 : 0, c.zbxh, c.lxbh, readerCode(c), chance(30) ? 1 : 0, c.lxbh, c.sbno,
                           c.dz, company ? personName() : c.hm, c.phone.isEmpty() ? mobile() : c.phone, day(c.gsrq)});
    if (approved) {
        c.sbxh = calibre;
        c.sbno = number;
        c.gsrq = changedOn;
        c.hbrq = changedOn;
    }
    return firstReading;
}

// Changes registered after the last reading are waiting for approval: nothing else shows them yet.
void Generator::registerPendingChanges(const QDate &until)
{
    for (Customer &c : m_customers) {
        if (c.state != u"01"_s || !c.lastReadingDate.isValid() || c.lastReadingDate.daysTo(until) < 3
            || pick(6000) >= kChangesPer6000)
            continue;
        const qint64 partial = c.baseVolume * c.lastReadingDate.daysTo(until) / 60;
        changeMeter(c, until, c.reading, partial, false);
    }
}

bool Generator::writeCustomers()
{
    const QStringList columns{
        u"code"_s, u"hm"_s, u"dz"_s, u"phone"_s, u"hand"_s, u"xtl"_s, u"czrq"_s, u"sbztbh"_s, u"tbbz"_s, u"xhbz"_s,
        u"jybz"_s, u"odl"_s, u"lb"_s, u"jffs"_s, u"yslb"_s, u"pwlb"_s, u"wwflb"_s, u"qtsf1"_s, u"jtbz"_s, u"jtbh"_s,
        u"jtysrl"_s, u"zbbh"_s, u"qhbh"_s, u"cbch"_s, u"zbxh"_s, u"cbid"_s, u"cbzq"_s, u"cbydh"_s, u"cbrq"_s,
        u"syxzds"_s, u"byxzds"_s, u"syxd"_s, u"rysl"_s, u"sbxh"_s, u"lxbh"_s, u"sbno"_s, u"kdjxz"_s, u"gsrq"_s,
        u"xyrq"_s, u"xyqx"_s, u"bs"_s, u"yhbh"_s, u"yhzh"_s, u"kfmc"_s, u"kfrq"_s, u"cyear"_s, u"cmonth"_s,
        u"tsdm"_s, u"zjsbj"_s, u"zjsh"_s, u"yhhth"_s, u"ytbh"_s, u"ytbz"_s, u"hbrq"_s, u"hbbz"_s};
    BulkInsert insert(m_db, u"jmda"_s, columns);
    const QVariant noText(QMetaType::fromType<QString>());
    if (!beginLoad(insert, u"jmda"_s))
        return false;
    for (const Customer &c : std::as_const(m_customers)) {
        const QVariantList row{
            c.code, c.hm, c.dz, text(c.phone), text(c.xtl), text(c.xtl), day(c.created), c.state,
            c.state == u"02"_s ? 1 : 0, c.state == u"05"_s ? 1 : 0, u"1"_s, u"1"_s, 0, c.jffs, c.yslb, c.pwlb, c.wwflb,
            money(Money()), c.tiered ? 1 : 0, c.tiered ? QVariant(u"01"_s) : noText, c.persons, text(c.zbbh), c.area,
            c.book, c.zbxh, c.bookPosition, u"1"_s, readerCode(c),
            c.lastReadingDate.isValid() ? day(c.lastReadingDate) : day(c.created), c.previousReading, c.reading,
            c.lastVolume, c.lastVolume / 30, c.sbxh, c.lxbh, c.sbno, calibreOf(c.sbxh).rollOver, day(c.gsrq),
            day(c.gsrq), kServiceLife, 1, text(c.yhbh), text(c.yhzh), text(c.kfmc), day(c.kfrq),
            c.lastYear ? QVariant(c.lastYear) : noText, c.lastMonth ? QVariant(c.lastMonth) : noText, c.tsdm,
            c.zjsh.isEmpty() ? 0 : 1, text(c.zjsh), text(c.yhhth), text(c.ytbh), c.ytbz ? 1 : 0, day(c.hbrq),
            c.hbrq.isValid() ? 1 : 0};
        if (!insert.add(row))
            return false;
    }
    return insert.flush() && commit();
}

bool Generator::beginLoad(BulkInsert &insert, const QString &table)
{
    if (!begin())
        return false;
    if (m_db.kind() == Database::Kind::SQLite)
        return true;
    insert.setFrozen(true);
    return exec(u"TRUNCATE "_s + table);
}

bool Generator::writeRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
{
    BulkInsert insert(m_db, table, columns);
    if (!beginLoad(insert, table))
        return false;
    for (const QVariantList &row : rows) {
        if (!insert.add(row))
            return false;
    }
    return insert.flush() && commit();
}

// The large meters are read every day (a day now and then is missed): the volume of each bill period
// is spread over its days, so the daily readings meet the bill's readings on its reading days.
bool Generator::writeLargeMeters()
{
    QList<QVariantList> readings, register_;
    for (const Customer &c : std::as_const(m_customers)) {
        if (!c.large || c.periods.empty())
            continue;
        const qint64 rollOver = calibreOf(c.sbxh).rollOver;
        const QString reader = readerCode(c);
        QDate last;
        qint64 lastStart = 0, lastReading = 0, lastVolume = 0, lastDaily = 0, previousDaily = 0;
        for (const Period &p : c.periods) {
            const int days = int(p.from.daysTo(p.to));
            QList<int> weights(days);
            qint64 sum = 0;
            for (int d = 0; d < days; ++d) {
                const int weekday = p.from.addDays(d + 1).dayOfWeek();
                weights[d] = (weekday >= 6 ? 60 : 100) * (70 + pick(61)) / 100;
                sum += weights[d];
            }
            QDate readFrom = p.from;
            qint64 readAt = p.start, spread = 0, cumulative = 0;
            for (int d = 0; d < days; ++d) {
                cumulative += weights[d];
                if (d + 1 < days && chance(4))
                    continue; // not read that day; the next reading covers both
                const QDate on = p.from.addDays(d + 1);
                const qint64 upTo = sum > 0 ? p.volume * cumulative / sum : p.volume;
                const qint64 volume = upTo - spread;
                const qint64 reading = readingAfter(readAt, volume, rollOver);
                const qint64 span = readFrom.daysTo(on);
                const qint64 daily = (volume + span / 2) / span;
                readings.append({c.code, c.zbxh, day(on), day(readFrom), readAt, reading, volume, daily, previousDaily,
                                 c.sbxh, reader});
                previousDaily = daily;
                lastStart = readAt;
                readFrom = on;
                readAt = reading;
                spread = upTo;
                last = on;
                lastReading = reading;
                lastVolume = volume;
                lastDaily = daily;
            }
        }
        // The register holds each large meter's latest reading.
        if (last.isValid())
            register_.append({c.code, day(last), lastStart, lastReading, lastVolume, lastDaily});
    }
    return writeRows(u"cb_db"_s,
                     {u"code"_s, u"zbxh"_s, u"cbrq"_s, u"scbrq"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"rysl"_s,
                      u"srysl"_s, u"sbxh"_s, u"cby"_s},
                     readings)
        && writeRows(u"jmda_db"_s, {u"code"_s, u"cbrq"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s, u"rysl"_s}, register_);
}

// Each master meter is read on the last day of the month; it measures what its customers used and
// what was lost on the way (a few meters read a little low, so their loss comes out negative).
bool Generator::writeMasterReadings(const QDate &firstMonth)
{
    QList<QVariantList> rows;
    if (!begin())
        return false;
    for (int meter = 0; meter < kMasterMeters; ++meter) {
        const QString bh = u"%1"_s.arg(meter + 1, 6, 10, QChar(u'0'));
        const int loss = meter % 10 == 9 ? -3 : 3 + pick(12);
        qint64 reading = 10000 + pick(400000);
        QDate readOn;
        for (int m = 0; m < m_options.months; ++m) {
            const QDate month = firstMonth.addMonths(m);
            const QDate previous = readOn;
            readOn = QDate(month.year(), month.month(), month.daysInMonth());
            const qint64 customers = m_masterVolumes[meter][m];
            const int monthLoss = loss + pick(5) - 2;
            const qint64 volume = customers > 0 ? customers * 100 / (100 - monthLoss) : pick(50);
            rows.append({bh, month.year(), month.month(), stamp(readOn, QTime(9, pick(60))), day(previous), reading,
                         reading + volume, volume, m_readerNames.at(meter % kReaders), u"系统管理员"_s,
                         meter % 10 == 9 ? QVariant(u"表计偏慢，待校验"_s) : text({})});
            reading += volume;
        }
        if (!exec(u"UPDATE zbzl SET byxzds = :r, cbrq = :d WHERE zbbh = :bh"_s,
                  {{u"r"_s, reading}, {u"d"_s, readOn}, {u"bh"_s, bh}}))
            return false;
    }
    if (!commit())
        return false;
    return writeRows(u"zbcbjl"_s,
                     {u"bh"_s, u"cyear"_s, u"cmonth"_s, u"cbrq"_s, u"scbrq"_s, u"syxzds"_s, u"byxzds"_s, u"sysl"_s,
                      u"cby"_s, u"czy"_s, u"bz"_s},
                     rows);
}

// Runs the statements on a few connections of their own, side by side (PostgreSQL: the rows they
// read are committed, so every session sees them).
bool Generator::sideBySide(const QStringList &statements)
{
    std::atomic<qsizetype> next = 0;
    std::mutex mutex;
    QString error;
    const ConnectionParams params = m_db.params();
    auto work = [&] {
        Database db;
        bool ok = db.open(params) && db.exec(u"SET maintenance_work_mem = '256MB'"_s);
        for (qsizetype i = next++; ok && i < statements.size(); i = next++)
            ok = db.exec(statements.at(i));
        if (!ok) {
            std::lock_guard lock(mutex);
            if (error.isEmpty())
                error = db.error().text;
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back(work);
    for (std::thread &t : workers)
        t.join();
    if (error.isEmpty())
        return true;
    m_db.setError(error);
    return false;
}

// SQLite has one writer and sorts each index with its helper threads; PostgreSQL builds several
// indexes at once.
bool Generator::createIndexes(const QStringList &tables)
{
    const SchemaRegistry &registry = SchemaRegistry::instance();
    QStringList statements;
    for (const QString &table : tables) {
        const TableDef &def = *registry.table(table);
        if (m_db.kind() == Database::Kind::SQLite && !ddl::createIndexes(m_db, def))
            return false;
        for (const IndexDef &index : def.allIndexes())
            statements.append(ddl::createIndex(m_db.dialect(), def, index));
    }
    return (m_db.kind() == Database::Kind::SQLite) || sideBySide(statements);
}

// Statistics for the planner over every row: a sample (SQLite's analysis_limit) leaves row counts
// that are wrong several times over (18 million bills claimed for 2.4 million), and the planner weighs
// every index by them. PostgreSQL samples every table for its column statistics, the large ones at once.
bool Generator::analyze(const QStringList &largeTables)
{
    if (m_db.kind() == Database::Kind::SQLite)
        return m_db.exec(u"PRAGMA analysis_limit = 0"_s) && m_db.exec(u"ANALYZE"_s);
    QStringList statements;
    for (const QString &table : largeTables)
        statements.append(u"ANALYZE "_s + table);
    for (const TableDef *table : SchemaRegistry::instance().tables()) {
        if (!largeTables.contains(table->name, Qt::CaseInsensitive))
            statements.append(u"ANALYZE "_s + table->name);
    }
    return sideBySide(statements);
}

bool Generator::run(QString *error)
{
    m_clock.start();
    registerCoreTables();
    registerCustomerTables();
    registerReadingTables();
    registerChargingTables();
    registerReportTables();
    auto fail = [&] {
        *error = m_db.error().isSet() ? m_db.error().text : u"生成数据失败"_s;
        if (m_db.transactionDepth() > 0)
            m_db.rollback();
        return false;
    };
    if (!RunSchemaStep(m_db))
        return fail();
    if (m_db.scalar(u"SELECT COUNT(*) FROM jmda"_s).toLongLong() > 0 || m_db.scalar(u"SELECT COUNT(*) FROM cb"_s).toLongLong() > 0) {
        *error = u"数据库中已有用户资料，请使用新的数据库。"_s;
        return false;
    }
    say(u"数据表已建立"_s);

    const SchemaRegistry &registry = SchemaRegistry::instance();
    if (m_db.kind() == Database::Kind::SQLite) {
        // A new file filled in one go: no rollback journal and no syncing while loading, a large page
        // cache, and helper threads for sorting the indexes. A failure leaves a file to throw away.
        m_db.exec(u"PRAGMA journal_mode = OFF"_s);
        m_db.exec(u"PRAGMA synchronous = OFF"_s);
        m_db.exec(u"PRAGMA cache_size = -262144"_s);
        m_db.exec(u"PRAGMA temp_store = MEMORY"_s);
        m_db.exec(u"PRAGMA threads = 4"_s);
    } else {
        // Nothing of this session needs to wait for the disk.
        m_db.exec(u"SET synchronous_commit = off"_s);
    }
    // Indexes of the tables filled in bulk are built once at the end: far faster than keeping them up
    // to date row by row.
    const QStringList bulkTables{u"cb"_s, u"jmda"_s, u"hbjl"_s, u"ytzl"_s, u"cb_db"_s, u"zbcbjl"_s};
    for (const QString &table : bulkTables) {
        if (!ddl::dropIndexes(m_db, *registry.table(table)))
            return fail();
    }
    if (!begin() || !referenceLists() || !commit())
        return fail();
    say(u"基础资料：%1 个区域，%2 本抄表册"_s.arg(kAreas).arg(m_books));
    makeCustomers();
    if (!writeBills())
        return fail();
    const QDate until = m_options.until.isValid() ? m_options.until : QDate::currentDate();
    registerPendingChanges(until);
    if (!writeCustomers())
        return fail();
    say(u"用户档案 %1 户"_s.arg(m_options.customers));
    const QStringList changeColumns{
        u"code"_s,  u"hm"_s,    u"syxzds"_s, u"byxzds"_s, u"zjsl"_s,  u"Nbyxzds"_s, u"hbrq"_s, u"xyrq"_s,
        u"xyqx"_s,  u"sbxh"_s,  u"osbxh"_s,  u"zbrq"_s,   u"wxjl"_s,  u"yffk"_s,    u"sbcd"_s, u"dj"_s,
        u"sbno"_s,  u"yybh"_s,  u"shbj"_s,   u"zbxh"_s,   u"lxbh"_s,  u"cby"_s,     u"auto"_s, u"olxbh"_s,
        u"osbno"_s, u"dz"_s,    u"lxr"_s,    u"phone"_s,  u"ozbrq"_s};
    if (!writeRows(u"hbjl"_s, changeColumns, m_meterChanges))
        return fail();
    const QStringList mailingColumns{u"zbxh"_s, u"yhzh"_s,  u"kfmc"_s,    u"yhbh"_s, u"yhhth"_s, u"rq"_s,
                                     u"zjlx"_s, u"zjbh"_s,  u"lxr"_s,     u"lxphone"_s, u"ytbz"_s, u"ytbh"_s,
                                     u"ytdz"_s, u"ytr"_s,   u"ytphone"_s, u"bz"_s};
    if (!writeRows(u"ytzl"_s, mailingColumns, m_mailing))
        return fail();
    say(u"换表记录 %1 条，银行代扣邮寄资料 %2 条"_s.arg(m_meterChanges.size()).arg(m_mailing.size()));
    if (!writeLargeMeters())
        return fail();
    const QDate firstMonth = QDate(until.year(), until.month(), 1).addMonths(-m_options.months);
    if (!writeMasterReadings(firstMonth))
        return fail();
    say(u"大表日抄表和总表抄表记录"_s);
    if (!createIndexes(bulkTables))
        return fail();
    say(u"索引已建立"_s);
    if (!analyze(bulkTables))
        return fail();
    if (m_db.kind() == Database::Kind::SQLite) {
        m_db.exec(u"PRAGMA synchronous = NORMAL"_s);
        m_db.exec(u"PRAGMA journal_mode = WAL"_s);
    } else {
        m_db.exec(u"RESET synchronous_commit"_s);
    }
    say(u"统计信息已更新，完成"_s);
    return true;
}

} // namespace

bool generate(Database &db, const Options &options, const std::function<void(const QString &)> &progress, QString *error)
{
    QString ignored;
    Generator generator(db, options, progress);
    return generator.run(error ? error : &ignored);
}

} // namespace tapbill::gendata
