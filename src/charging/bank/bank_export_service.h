#pragma once

// The bank collection export: the unpaid bank-debit bills of one bank with their late fees recomputed
// to a penalty date, written as the bank's collection file, with the recomputed fees stored into the
// bills and the bank locked until its result has been posted; and the list of the bank's newly
// registered debit customers (the agreement list).

#include "charging/bank/bank_file_rules.h"
#include "core/rules/late_fee_parameters.h"
#include "core/rules/rounding_pair.h"
#include "platform/data/money.h"
#include "platform/data/procedure_registry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tapbill {

class Database;

// One row of the collection list (a row of N_getyhout).
struct BankBill
{
    qint64 id = 0;
    QString code; // blank-padded to ten characters, as delivered
    QString yhzh; // J_yhzh
    QString kfmc;
    Money zje;
    QString lsh;  // the reading date as yyyymmdd, once recomputed
    QDateTime cbrq;
    Money bs;
    QString zbxh;
    QString hm;
    Money sfje, pwje, wwf, qt1, cnje, wwf1;
    QString yhhth;
    int cnjts = 0;
    int cyear = 0;
    int cmonth = 0;
    bool cnj = false;
    QString wwflb;
    Money wwfdj;

    CollectionLine line() const;
};

QList<BankBill> bankBillsFrom(const ProcResult &rows);
// The list as rows of N_getyhout's columns (for a grid).
ProcResult bankBillsResult(const QList<BankBill> &bills);

// How the late fees of the list are recomputed (生成数据).
struct BankLateFeeSettings
{
    bool charge = true;                          // "罚迟纳金"
    QDate penaltyDate;                           // "罚款日期"
    std::optional<LateFeeParameters> parameters; // the row as read when the window opened
    RoundingPair pair;                           // the login's late-fee rounding
};

// Recomputes every bill in memory: a bill whose fee is fixed keeps fee and days; otherwise, charged,
// the days from the due date of its billing month to the penalty date (none when negative, no exempt
// days) and the fee of those days with the minimum; not charged, no days and no fee. Every bill's total
// becomes its four fees and its late fee, its lsh the reading date. When fees are charged and the
// parameters cannot be used, nothing changes and the message is returned.
QString recomputeBankLateFees(QList<BankBill> &bills, const BankLateFeeSettings &settings);

// The collection file's path: the folder, the platform's separator, the name and the bank's file type.
QString collectionFilePath(const QString &folder, const QString &name, const QString &fileType);

// The bytes of the collection file in the site's text layout.
QByteArray collectionText(BankSite site, const QList<BankBill> &bills);

struct BankExportOutcome
{
    enum class Kind {
        Written,
        Locked,  // "数据已送银行！": the bank's previous file is still out
        Refused, // the site has no text layout: "代扣银行参数设置有误！"
        Failed,  // a write or a statement failed: everything rolled back, `message` says why
    };
    Kind kind = Kind::Failed;
    QString message;
    int changedBills = 0;
};

struct BankAgreementOutcome
{
    enum class Kind { Written, Empty, Failed };
    Kind kind = Kind::Failed;
    QString message;
    int rows = 0;
};

class BankExportService
{
public:
    explicit BankExportService(Database *db = nullptr);

    // The late-fee parameter row; nullopt when there is none. False with *error on a database error.
    bool readLateFeeParameters(std::optional<LateFeeParameters> *parameters, QString *error);
    // The site code: `name` of the `syscs1` row 'DW' (empty when missing).
    bool readSiteCode(QString *siteCode, bool *present, QString *error);

    // 输出数据, in one transaction: the bank's lock taken where it was free; the file written under a
    // temporary name in the layout of `fileType` and `site`; every bill whose fee is not fixed given its
    // recomputed fee and total where its stored fee differs at two decimals; the file renamed into
    // place; commit. Any failure leaves no file, no changed bill and the bank unlocked.
    BankExportOutcome exportCollection(const QString &yhbh, const QString &path, const QString &fileType,
                                       BankSite site, const QList<BankBill> &bills);

    // 输出银行协议: the bank's debit customers registered on or after `since`, with an account number
    // and a name, by customer number, as the spreadsheet `path`. The lock is neither tested nor set.
    BankAgreementOutcome exportAgreements(const QString &yhbh, const QDate &since, const QString &path);

    // Tests: runs after the file is written and before the bills are updated; false fails the export.
    std::function<bool()> afterFileWritten;

private:
    Database &db() const;
    Database *m_db;
};

QString bankLockedText();       // "数据已送银行！"

} // namespace tapbill
