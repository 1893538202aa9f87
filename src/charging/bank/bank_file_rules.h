#pragma once

// The files exchanged with the debit banks: the collection file the office hands a bank (one line per
// unpaid bank-debit bill) and the result file the bank returns (per bill what it debited). Pure
// functions of their inputs; reading and writing files and the database is the services' work.

#include "platform/data/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tapbill {

// The installation's site (the `name` of the `syscs1` row 'DW'): it chooses the layouts of the bank
// files. A missing row reads as the plain site.
enum class BankSite { Plain, QVA, QVB, QVC, Other };

BankSite bankSiteOf(const QString &siteCode);

// "代扣银行参数设置有误！": the site has no layout for what was asked.
QString bankSiteErrorText();

// A collection file is text only when the bank's file type is exactly ".txt" (".TXT" gives the
// spreadsheet form under that extension).
bool isTextCollectionFile(const QString &fileType);
// Whether the site has a text layout for collection files.
bool siteWritesCollectionText(BankSite site);
// Whether the site has a layout for result files (text, or the spreadsheet with "Excel文件").
bool siteReadsResultFiles(BankSite site);

// One unpaid bank-debit bill of the collection list, as the export writes it.
struct CollectionLine
{
    QString code;  // as delivered: blank-padded to ten characters
    QString yhzh;  // the customer's account number
    QString kfmc;  // the account holder's name
    Money sfje;    // water fee
    Money pwje;    // sewage fee
    Money wwf1;    // both sanitation fees
    Money cnje;    // late fee
    Money zje;     // total due
    QDate cbrq;    // reading date
    int cyear = 0; // billing month
    int cmonth = 0;
};

// One line of the collection file in the site's text layout, GBK, ended by CR LF. A site without a
// text layout gives an empty line (the export refuses such a site before it writes).
QByteArray collectionLine(BankSite site, const CollectionLine &bill);

// One row of a bank's result, as staged.
struct ResultRow
{
    QString code;
    QDate cbrq;   // reading date of the bill answered
    QString yhzh;
    QString kfmc;
    Money ykje;   // amount due
    Money skje;   // amount debited; not 0: the debit succeeded
    QDate jkrq;   // posting date (null when the bank gave none)
    QString yybh; // result code
};

struct ResultReading
{
    QList<ResultRow> rows;
    QString error; // empty when every line was read
};

// The result file as text (GBK) in the site's layout (QVA and QVC alike, QVB): blank lines are skipped
// wherever they stand; a line that cannot be read stops the reading with a message naming its line,
// keeping the rows before it. An amount that is negative, no number, or beyond what an amount holds
// (alone, as the sum of a QVA line's two, or added to the lines before it) makes its line unreadable.
ResultReading readResultText(BankSite site, const QByteArray &file);

// The result as a spreadsheet: `rows` are the cell texts of the first worksheet from its first row.
// Row 1 is a heading; reading stops before the first row whose column 2 is empty. A row that cannot be
// read (its amounts as for text) is not staged and ends the reading with its message; the rows before
// it stay.
ResultReading readResultSheet(const QList<QStringList> &rows);

// "第" + line + "行数据有误，请检查！"
QString badLineText(int line);
// "导入EXCEL数据表格失败，请检查EXCEL表格中的数据！"
QString badSheetText();

// Counts of a staged result: the successful rows with the sum debited, the others with the sum due.
struct ResultCounts
{
    int successful = 0;
    Money successfulSum;
    int failed = 0;
    Money failedSum;
};
ResultCounts countResult(const QList<ResultRow> &rows);

} // namespace tapbill
