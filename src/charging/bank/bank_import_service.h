#pragma once

// The bank result import: a bank's result file read in the site's layout into the workstation's own
// stage, each staged row matched to the bill it answers, and the debited bills posted paid with the
// bank's lock cleared, all or nothing.

#include "charging/bank/bank_file_rules.h"
#include "platform/data/procedure_registry.h"

#include <QString>

#include <functional>

namespace tapbill {

class Database;

// The identity that keeps this program's staged rows apart from another workstation's (host, process
// and a random part, so that two programs on one computer stay apart too).
QString bankWorkstationId();

// "请选择EXCEL数据表格！"
QString noWorkbookText();

// Reads a result file: text in the site's layout, or with `spreadsheet` the first worksheet of a
// workbook. A site without a result layout gives "代扣银行参数设置有误！"; a file that cannot be opened
// gives its message ("请选择EXCEL数据表格！" for a workbook); a bad line or row ends the reading with
// the rows before it kept.
ResultReading readBankResultFile(BankSite site, bool spreadsheet, const QString &path);

class BankImportService
{
public:
    explicit BankImportService(Database *db = nullptr, const QString &workstation = bankWorkstationId());

    QString workstation() const { return m_wsid; }

    // Empties this workstation's stage.
    bool clearStage(QString *error);
    // Replaces this workstation's stage with `rows` of bank `yhbh` (unmatched), in one transaction.
    bool stage(const QString &yhbh, const QList<ResultRow> &rows, QString *error);
    // 读入数据's work: reads the file (as readBankResultFile) into *reading and stages its rows for
    // bank `yhbh`. A text file with a line that cannot be read stages nothing (the message is in
    // reading->error); a spreadsheet's rows before its bad row are staged. False with *error only when
    // staging failed.
    bool readAndStage(BankSite site, bool spreadsheet, const QString &path, const QString &yhbh,
                      ResultReading *reading, QString *error);
    // The stage as the window's grid shows it, in file order: id, bj, code, hm (from the archive),
    // cbrq, yhbh, yhzh, kfmc, ykje, skje, jkrq, yybh, yyname (from the result codes).
    bool readStage(ProcResult *rows, QString *error);
    // The statement readStage() reads and its parameters: a data set opened on them (off the interface
    // thread) holds the same rows, typed from the stage's declaration.
    static QString stageStatement();
    QVariantMap stageParams() const;
    // The stage as readStage() gives it, from `known` (what readStage() gave before) with only the
    // marks read again: matching and posting change nothing else of a row. When `known` is not this
    // stage's rows any more, the stage is read whole.
    bool readStageMarks(const ProcResult &known, ProcResult *rows, QString *error);

    enum class PostOutcome {
        Posted,  // the debited bills are paid and the bank unlocked
        // A debited row has no bill (or its bill was settled meanwhile): "数据有误，请检查！", or, where the
        // rows' bills are paid already (the file posted before), how many are.
        Faulty,
        Failed,  // a statement failed; `message` says why
    };
    // 数据上传, in one transaction: yh_tryinput; the debited rows without a mark block everything (the
    // marks are kept); else yh_input, which posts and clears the bank's lock. A failure leaves the
    // marks, the bills and the lock as they were. A posting refused because a bill was settled
    // meanwhile runs the trial again, so the stage shows which row is at fault.
    PostOutcome post(const QString &yhbh, QString *message);

    // Tests: runs after the trial found every debited row matched and before the bills are paid, in
    // the posting's transaction; false fails the posting.
    std::function<bool()> beforePosting;

private:
    Database &db() const;
    // Why the posting is refused, from the rows the trial left unmarked.
    QString faultText();
    Database *m_db;
    QString m_wsid;
};

} // namespace tapbill
