// gendata: fills a new database with a realistic office for benchmarks and manual trials.
//   gendata [--customers N] [--months N] [--seed N] office.db
//   gendata [options] --server HOST[:PORT] --database NAME [--user U] [--password P]

#include "gendata/gendata.h"

#include "platform/data/database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Exit codes tell the failures apart: 2 for a bad command line, before any database is opened, and
// 1 when opening or filling the database fails, with the reason on stderr.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"生成测试用的营业所数据：区域、抄表册、价格、用户和一年的账单。"_s);
    parser.addHelpOption();
    // Defaults are given as text and go through the same conversion as typed values, so they
    // replace the ones in Options.
    const QCommandLineOption customers(u"customers"_s, u"用户数（默认 200000）"_s, u"N"_s, u"200000"_s);
    const QCommandLineOption months(u"months"_s, u"账单月数（默认 12）"_s, u"N"_s, u"12"_s);
    const QCommandLineOption seed(u"seed"_s, u"随机数种子"_s, u"N"_s, u"20120323"_s);
    const QCommandLineOption server(u"server"_s, u"PostgreSQL 服务器 host[:port]"_s, u"HOST"_s);
    const QCommandLineOption database(u"database"_s, u"PostgreSQL 数据库名"_s, u"NAME"_s);
    const QCommandLineOption user(u"user"_s, u"PostgreSQL 用户"_s, u"USER"_s, u"postgres"_s);
    const QCommandLineOption password(u"password"_s, u"PostgreSQL 密码"_s, u"PASSWORD"_s);
    parser.addOptions({customers, months, seed, server, database, user, password});
    parser.addPositionalArgument(u"file"_s, u"SQLite 数据库文件（不用 --server 时）"_s);
    parser.process(app);

    tapbill::ConnectionParams params;
    // The presence of --server alone decides the kind of database; a file name given along with it
    // is ignored.
    if (parser.isSet(server)) {
        params.server = parser.value(server);
        params.database = parser.value(database);
        params.user = parser.value(user);
        params.password = parser.value(password);
        if (params.database.isEmpty()) {
            err << u"请用 --database 指定数据库名"_s << Qt::endl;
            return 2;
        }
    } else {
        if (parser.positionalArguments().size() != 1) {
            // showHelp ends the process with code 2 and does not return, so constFirst below has
            // exactly one argument to take.
            parser.showHelp(2);
        }
        params.database = parser.positionalArguments().constFirst();
    }

    // `until` stays invalid, which means today: a run in March 2024 with 12 months bills March
    // 2023 to February 2024.
    tapbill::gendata::Options options;
    bool ok1 = false, ok2 = false, ok3 = false;
    options.customers = parser.value(customers).toInt(&ok1);
    options.months = parser.value(months).toInt(&ok2);
    options.seed = parser.value(seed).toUInt(&ok3);
    // The flags catch text such as 12x and numbers out of range; the comparisons catch counts of
    // zero or less.
    if (!ok1 || !ok2 || !ok3 || options.customers < 1 || options.months < 1) {
        err << u"用户数、月数和种子必须是正整数"_s << Qt::endl;
        return 2;
    }

    tapbill::Database::setProgramFolder(QDir::currentPath());
    tapbill::Database db;
    if (!db.open(params)) {
        err << u"不能连接数据库："_s << db.error().text << Qt::endl;
        return 1;
    }
    QString error;
    // Qt::endl flushes after each line, so a long run shows its progress as it goes.
    const bool done = tapbill::gendata::generate(db, options, [&](const QString &line) { out << line << Qt::endl; }, &error);
    if (!done) {
        err << error << Qt::endl;
        return 1;
    }
    return 0;
}
