#pragma once

// Undoing a receipt: every bill paid on it returns to unpaid. A void (打票作废) also records a reversal
// row and uses up one receipt serial and the typed reversal invoice number; a carry-back (结转未交) only
// returns the bills. Either runs in one transaction with each bill's `sfxg` row and its row in the
// voided-receipt register `cbzf`, and only while every bill is still paid on this receipt: a receipt
// voided or carried back at another workstation meanwhile leaves everything as it is. No widgets: the
// void window calls it.

#include "platform/data/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tapbill {

class Database;

// What identifies a receipt on its bills. `jkrq` is the payment date exactly as it was read from the
// listed bill, so that binding it back compares equal on either dialect.
struct ReceiptKey
{
    QString code;
    QString lsh;
    QVariant jkrq;
    QString sky;

    // A bill without a serial or a payment date carries no receipt.
    bool isEmpty() const { return lsh.trimmed().isEmpty() || jkrq.isNull(); }
};

// "没有找到此收据的资料！"
QString receiptNotFoundText();

// The paid bills of the receipt as stored (every `cb` column), by billing month and reading date.
// Answers false with db.error() set when the read fails.
bool readReceiptBills(Database &db, const ReceiptKey &key, QList<QVariantMap> &bills);

// The sums of a group of bills that the reversal row carries (negated there).
struct ReceiptTotals
{
    Money sfje, pwje, cnje, zje, wwf;
    static ReceiptTotals of(const QList<QVariantMap> &bills);
};

// A receipt to undo, as the window read it when it opened.
struct ReceiptUndo
{
    ReceiptKey key;
    QList<QVariantMap> bills; // readReceiptBills() at opening
    QString operatorCode;
    qint64 nextSerial = 0;    // the operator's `mmk.lsh` at opening (a carry-back's `ccbzq`)
    // A void only:
    qint64 reversalInvoice = 0; // 冲票号码 as shown (or typed)
    QDate voidDate;             // 作废日期
};

struct UndoOutcome
{
    enum class Kind {
        Done,
        Empty,          // no bill on the receipt: nothing written
        MovedElsewhere, // a bill is no longer paid on this receipt: nothing written
        Failed,         // the database refused: nothing written; `error` holds its text
    };
    Kind kind = Kind::Failed;
    QString error;
    QString serial; // a void: the serial taken for its reversal row (eight digits)

    bool done() const { return kind == Kind::Done; }
};

// 打票作废: takes the operator's next serial and sets the water-fee invoice counter to the reversal
// number + 1, returns each bill (a bill whose late fee was computed, `cnj` 0, loses it from its total),
// logs it, registers it with `cnj` 1 and `ccbzq` the serial taken, and adds the reversal row.
UndoOutcome voidReceipt(Database &db, const ReceiptUndo &undo);

// 结转未交: returns, logs and registers each bill with `cnj` 0 and `ccbzq` the serial read at opening;
// no reversal row, the counters stay.
UndoOutcome carryReceiptBack(Database &db, const ReceiptUndo &undo);

} // namespace tapbill
