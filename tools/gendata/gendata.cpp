// A realistic office for benchmarks and manual trials: reference lists, customers and a year of bills.

#include "gendata/gendata.h"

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
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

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

struct Customer
{
    QString code, hm, dz, zbxh, book, area, zbbh, yslb, pwlb, wwflb, sbxh, jffs, yhbh, yhzh, xtl, phone, state;
    int bookPosition = 0;
    int baseVolume = 10;
    int persons = 0;
    bool tiered = false;
    qint64 reading = 0;
    qint64 previousReading = 0;
    qint64 lastVolume = 0;
    QDate lastReadingDate;
    QDate created;
    int lastYear = 0, lastMonth = 0;
};

// Rows inserted in bulk. On SQLite one prepared single-row statement is bound through the library's
// own calls on the connection's handle (the generic binding path costs several times the insert
// itself); on PostgreSQL many rows go in per INSERT statement, one round trip per chunk.
class BulkInsert
{
public:
    BulkInsert(Database &db, const QString &table, const QStringList &columns, int rowsPerStatement)
        : m_db(db)
        , m_table(table)
        , m_columns(columns)
        , m_rowsPerStatement(db.kind() == Database::Kind::SQLite ? 1 : rowsPerStatement)
    {
    }

    ~BulkInsert()
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
    }

    bool add(QVariantList row)
    {
        if (m_db.kind() == Database::Kind::SQLite)
            return addSqlite(row);
        m_pending.append(std::move(row));
        return m_pending.size() < m_rowsPerStatement || flush();
    }

    bool flush()
    {
        if (m_pending.isEmpty())
            return true;
        const bool full = m_pending.size() == m_rowsPerStatement;
        QSqlQuery &q = full ? m_full : m_partial;
        if (!full || !m_fullReady) {
            q = m_db.newQuery();
            if (!q.prepare(statement(int(m_pending.size())))) {
                m_db.setError(q.lastError());
                return false;
            }
            m_fullReady = m_fullReady || full;
        }
        int i = 0;
        for (const QVariantList &row : std::as_const(m_pending)) {
            for (const QVariant &v : row)
                q.bindValue(i++, v);
        }
        if (!q.exec()) {
            m_db.setError(q.lastError());
            return false;
        }
        m_pending.clear();
        return true;
    }

private:
    QString statement(int rows) const
    {
        QStringList names;
        for (const QString &c : m_columns)
            names.append(Dialect::quoteIdentifier(c));
        QString one = u"("_s + QStringList(m_columns.size(), u"?"_s).join(u',') + u')';
        return u"INSERT INTO %1 (%2) VALUES "_s.arg(m_table, names.join(u',')) + QStringList(rows, one).join(u',');
    }

    bool sqliteFailed(sqlite3 *handle)
    {
        m_db.setError(QString::fromUtf8(sqlite3_errmsg(handle)));
        return false;
    }

    bool addSqlite(const QVariantList &row)
    {
        const QVariant h = m_db.sql().driver()->handle();
        sqlite3 *handle = h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(h.data())
                                                                                 : nullptr;
        if (!handle) {
            m_db.setError(u"没有可用的 SQLite 连接"_s);
            return false;
        }
        if (!m_stmt) {
            m_utf8.resize(m_columns.size());
            const QByteArray sql = statement(1).toUtf8();
            if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
                return sqliteFailed(handle);
        }
        for (int i = 0; i < row.size(); ++i) {
            const QVariant &v = row.at(i);
            int rc;
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, i + 1);
            } else {
                switch (v.metaType().id()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
                    break;
                default:
                    // Held until the row is stepped, so SQLite need not copy it.
                    m_utf8[i] = v.toString().toUtf8();
                    rc = sqlite3_bind_text(m_stmt, i + 1, m_utf8[i].constData(), int(m_utf8[i].size()), SQLITE_STATIC);
                }
            }
            if (rc != SQLITE_OK)
                return sqliteFailed(handle);
        }
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE || sqliteFailed(handle);
    }

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QList<QVariantList> m_pending;
    QSqlQuery m_full;
    QSqlQuery m_partial;
    bool m_fullReady = false;
    sqlite3_stmt *m_stmt = nullptr;
    QList<QByteArray> m_utf8;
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
    // Money as the database layer binds it (a double on SQLite, exact text on PostgreSQL).
    QVariant money(Money m) const { return m_db.toDb(QVariant::fromValue(m)); }
    QVariant stamp(const QDate &d, const QTime &t) const { return stampText(d, t); }
    QVariant day(const QDate &d) const { return stampText(d); }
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
    bool writeBills();
    bool writeCustomers();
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
};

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
        || !exec(u"INSERT INTO dkyh (yhbh, yhmc, filetype, lock) VALUES ('1', '中国工商银行', '.xls', 0), "
                 "('2', '中国农业银行', '.txt', 0), ('3', '中国建设银行', '.xls', 0)"_s)
        || !exec(u"INSERT INTO kkyy (bh, name) VALUES ('1', '扣款成功'), ('2', '余额不足'), ('3', '帐户不符')"_s)
        || !exec(u"INSERT INTO jtlb (bh, name, rs, sl, meno) VALUES ('01', '居民阶梯水价', 4, 5, '四口之家')"_s)
        || !exec(u"INSERT INTO jtbhs (bh, jb, name, st, ed, bl, rs, sl) VALUES ('01', 1, '第一阶梯', 0, 22, 1, 4, 5), "
                 "('01', 2, '第二阶梯', 22, 30, 1.5, 4, 5), ('01', 3, '第三阶梯', 30, 9999999999999, 2, 4, 5)"_s)
        || !exec(u"INSERT INTO bhlb (tsdm, tsmc) VALUES ('A', '城区'), ('B', '郊区')"_s))
        return false;
    for (int i = 1; i <= kReaders; ++i) {
        if (!exec(u"INSERT INTO cbyk (bh, name) VALUES (:a, :b)"_s,
                  {{u"a"_s, u"%1"_s.arg(i, 2, 10, QChar(u'0'))}, {u"b"_s, personName()}}))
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
    for (int i = 1; i <= m_options.customers; ++i) {
        Customer c;
        c.code = u"%1"_s.arg(i, 8, 10, QChar(u'0'));
        const int book = (i - 1) / kCustomersPerBook + 1;
        c.bookPosition = (i - 1) % kCustomersPerBook + 1;
        c.book = u"%1"_s.arg(book, 4, 10, QChar(u'0'));
        c.area = u"Q%1"_s.arg((book - 1) % kAreas + 1, 3, 10, QChar(u'0'));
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
        c.sbxh = resident ? (chance(90) ? u"15"_s : u"20"_s) : QString::fromUtf16(kCalibres[1 + pick(6)].code);
        c.baseVolume = resident ? 6 + pick(20) : c.yslb == u"3"_s ? 100 + pick(1500) : 20 + pick(180);
        c.tiered = resident && chance(40);
        c.persons = c.tiered ? 2 + pick(5) : 0;
        c.jffs = chance(12) ? u"3"_s : u"2"_s;
        if (c.jffs == u"3"_s) {
            c.yhbh = QString::number(1 + pick(3));
            c.yhzh = u"6222"_s + digits(15);
        }
        c.xtl = chance(60) ? u"13"_s + digits(9) : QString();
        c.phone = chance(50) ? u"0571-8"_s + digits(7) : QString();
        c.zbbh = chance(20) ? u"%1"_s.arg(1 + pick(kMasterMeters), 6, 10, QChar(u'0')) : QString();
        const int state = pick(1000);
        c.state = state < 985 ? u"01"_s : state < 995 ? u"02"_s : u"05"_s;
        c.created = QDate(2000, 1, 1).addDays(pick(4000));
        c.reading = pick(3000);
        m_customers.append(std::move(c));
    }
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
        u"yhzh"_s, u"autoc"_s, u"cbbz"_s, u"inputfs"_s, u"jby"_s};
    BulkInsert insert(m_db, u"cb"_s, columns, 100);
    const QDate until = m_options.until.isValid() ? m_options.until : QDate::currentDate();
    const QDate firstMonth = QDate(until.year(), until.month(), 1).addMonths(-m_options.months);
    QList<qint64> serials(kCashiers + 2, 1);
    QList<qint64> invoices(kCashiers + 2, 1);
    const Money sewage[] = {yuan("0.80"), yuan("1.20"), Money()};
    const Money sewageShare[] = {yuan("1"), yuan("0.9"), Money()};
    const Money sanitationPrice = yuan("0.15");
    const Money shopFee = yuan("10");
    const QVariant noDate(QMetaType::fromType<QString>());
    const QVariant noText(QMetaType::fromType<QString>());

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
                qint64 volume = suspended ? 0 : std::max<qint64>(0, c.baseVolume * (70 + pick(61)) / 100);
                const qint64 rollOver = calibreOf(c.sbxh).rollOver;
                const qint64 previous = c.reading;
                qint64 current = previous + volume;
                if (current > rollOver)
                    current -= rollOver + 1;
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
                QVariant paidAt = noDate, cashier = noText, way = noText, wayName = noText, serial = noText, invoice = noText;
                if (!total.isZero() && (c.jffs == u"3"_s ? monthsBack > 1 : chance(paidShare))) {
                    state = u"1"_s;
                    const int who = c.jffs == u"3"_s ? 1 : 2 + pick(kCashiers);
                    // Paid a few days after the reading, never after the office's last day.
                    paidAt = stamp(std::min(readOn.addDays(3 + pick(25)), until.addDays(-1)),
                                   QTime(8 + pick(9), pick(60), pick(60)));
                    cashier = u"%1"_s.arg(who, 5, 10, QChar(u'0'));
                    way = c.jffs == u"3"_s ? u"006"_s : u"001"_s;
                    wayName = c.jffs == u"3"_s ? u"银行代扣"_s : u"现金"_s;
                    serial = u"%1"_s.arg(serials[who]++, 8, 10, QChar(u'0'));
                    invoice = u"%1"_s.arg(invoices[who]++, 8, 10, QChar(u'0'));
                }
                const QVariantList row{
                    c.code, c.hm, c.dz, c.zbxh, c.book, c.area, c.zbbh.isEmpty() ? noText : QVariant(c.zbbh), c.sbxh, c.yslb,
                    QString::fromUtf16(kCategories[c.yslb.toInt() - 1].name),
                    u"%1"_s.arg((c.book.toInt() - 1) % kReaders + 1, 2, 10, QChar(u'0')), c.jffs, u"1"_s, c.state,
                    month.year(), month.month(), day(readOn),
                    c.lastReadingDate.isValid() ? day(c.lastReadingDate) : noDate, shyf, previous, current, volume, 0, 0,
                    volume, 1, money(price), money(water), c.pwlb, money(sewage[sewageClass]), money(sewageFee), c.wwflb,
                    money(c.wwflb == u"A"_s ? sanitationPrice : Money()), money(sanitation), money(fixed), 0, 0,
                    money(Money()), money(total), c.tiered ? 1 : 0, c.tiered ? QVariant(u"01"_s) : noText, c.persons,
                    money(t1), money(t2), money(t3), money(c.tiered ? yuan("1") : Money()),
                    money(c.tiered ? yuan("1.5") : Money()), money(c.tiered ? yuan("2") : Money()), state, paidAt, cashier,
                    way, wayName, serial, invoice, c.yhbh.isEmpty() ? noText : QVariant(c.yhbh),
                    c.yhzh.isEmpty() ? noText : QVariant(c.yhzh), 1, 1, u"1"_s, u"00001"_s};
                chunk.rows.append(row);
                if (chunk.rows.size() == kChunkRows) {
                    if (!queue.push(std::move(chunk)))
                        return;
                    chunk = Chunk();
                    chunk.rows.reserve(kChunkRows);
                }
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

    for (int m = 0; m < m_options.months; ++m) {
        const QDate month = firstMonth.addMonths(m);
        if (!begin())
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
        if (!insert.flush() || !commit())
            return stopMaker();
        say(u"账单 %1年%2月（%3/%4 月）"_s.arg(month.year()).arg(month.month()).arg(m + 1).arg(m_options.months));
    }
    maker.join();
    if (!begin())
        return false;
    for (int who = 1; who <= kCashiers + 1; ++who) {
        if (!exec(u"UPDATE mmk SET lsh = :lsh, sf_no = :no WHERE dm = :dm"_s,
                  {{u"lsh"_s, serials[who]}, {u"no"_s, invoices[who]}, {u"dm"_s, u"%1"_s.arg(who, 5, 10, QChar(u'0'))}}))
            return false;
    }
    return commit();
}

bool Generator::writeCustomers()
{
    const QStringList columns{
        u"code"_s, u"hm"_s, u"dz"_s, u"phone"_s, u"hand"_s, u"xtl"_s, u"czrq"_s, u"sbztbh"_s, u"tbbz"_s, u"xhbz"_s,
        u"jybz"_s, u"odl"_s, u"lb"_s, u"jffs"_s, u"yslb"_s, u"pwlb"_s, u"wwflb"_s, u"qtsf1"_s, u"jtbz"_s, u"jtbh"_s,
        u"jtysrl"_s, u"zbbh"_s, u"qhbh"_s, u"cbch"_s, u"zbxh"_s, u"cbid"_s, u"cbzq"_s, u"cbydh"_s, u"cbrq"_s,
        u"syxzds"_s, u"byxzds"_s, u"syxd"_s, u"rysl"_s, u"sbxh"_s, u"lxbh"_s, u"sbno"_s, u"kdjxz"_s, u"gsrq"_s,
        u"xyrq"_s, u"xyqx"_s, u"bs"_s, u"yhbh"_s, u"yhzh"_s, u"kfmc"_s, u"kfrq"_s, u"cyear"_s, u"cmonth"_s};
    BulkInsert insert(m_db, u"jmda"_s, columns, 200);
    const QVariant noText(QMetaType::fromType<QString>());
    if (!begin())
        return false;
    for (const Customer &c : std::as_const(m_customers)) {
        const bool bank = c.jffs == u"3"_s;
        const QVariantList row{
            c.code, c.hm, c.dz, c.phone.isEmpty() ? noText : QVariant(c.phone), c.xtl.isEmpty() ? noText : QVariant(c.xtl),
            c.xtl.isEmpty() ? noText : QVariant(c.xtl), day(c.created), c.state, c.state == u"02"_s ? 1 : 0,
            c.state == u"05"_s ? 1 : 0, u"1"_s, u"1"_s, 0, c.jffs, c.yslb, c.pwlb, c.wwflb, money(Money()),
            c.tiered ? 1 : 0, c.tiered ? QVariant(u"01"_s) : noText, c.persons,
            c.zbbh.isEmpty() ? noText : QVariant(c.zbbh), c.area, c.book, c.zbxh, c.bookPosition, u"1"_s,
            u"%1"_s.arg((c.book.toInt() - 1) % kReaders + 1, 2, 10, QChar(u'0')),
            c.lastReadingDate.isValid() ? day(c.lastReadingDate) : day(c.created), c.previousReading, c.reading,
            c.lastVolume, c.lastVolume / 30, c.sbxh, u"LXS"_s, QString(u"B"_s + c.code), 9999, day(c.created), day(c.created), 6,
            1, bank ? QVariant(c.yhbh) : noText, bank ? QVariant(c.yhzh) : noText, bank ? QVariant(c.hm) : noText,
            bank ? day(c.created) : QVariant(QMetaType::fromType<QString>()), c.lastYear ? QVariant(c.lastYear) : noText,
            c.lastMonth ? QVariant(c.lastMonth) : noText};
        if (!insert.add(row))
            return false;
    }
    return insert.flush() && commit();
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
    if (m_db.scalar(u"SELECT COUNT(*) FROM jmda"_s).toLongLong() > 0) {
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
    }
    // Indexes are built once at the end: far faster than keeping them up to date row by row.
    if (!ddl::dropIndexes(m_db, *registry.table(u"cb"_s)) || !ddl::dropIndexes(m_db, *registry.table(u"jmda"_s)))
        return fail();
    if (!begin() || !referenceLists() || !commit())
        return fail();
    say(u"基础资料：%1 个区域，%2 本抄表册"_s.arg(kAreas).arg(m_books));
    makeCustomers();
    if (!writeBills())
        return fail();
    if (!writeCustomers())
        return fail();
    say(u"用户档案 %1 户"_s.arg(m_options.customers));
    if (!ddl::createIndexes(m_db, *registry.table(u"cb"_s)) || !ddl::createIndexes(m_db, *registry.table(u"jmda"_s)))
        return fail();
    say(u"索引已建立"_s);
    // Statistics for the planner; on SQLite a sample of each index is enough.
    if (m_db.kind() == Database::Kind::SQLite)
        m_db.exec(u"PRAGMA analysis_limit = 2000"_s);
    m_db.exec(u"ANALYZE"_s);
    if (m_db.kind() == Database::Kind::SQLite) {
        m_db.exec(u"PRAGMA synchronous = NORMAL"_s);
        m_db.exec(u"PRAGMA journal_mode = WAL"_s);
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
