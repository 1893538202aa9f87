#pragma once

// The steps both bill editors (unpaid and paid) take around storing an edited bill.

#include "charging/services/bill_change_log.h"

#include <QStringList>

#include <optional>

class QWidget;

namespace tapbill {

class DataSet;
struct LedgerOutcome;

// Before editing: the current bill of `bills` as stored now, for the correction's log row. Nullopt,
// after telling the operator, when it cannot be read, is gone, or (with `state`) is no longer in that
// state because another workstation moved it.
std::optional<LoggedBill> storedBill(QWidget *editor, const DataSet &bills, const QString &state = {});

// Before storing: the boxes' edits reach the row, the required boxes are checked in order (the first
// empty one is named and takes the focus), and empty codes and amounts are filled (the amounts with 0,
// which fires the total rule). False when a required box is empty.
bool prepareBillSave(QWidget *editor, DataSet &bills, const QStringList &requiredLabels,
                     const QStringList &requiredEditors);

// After storing: a bill changed at another workstation is named (the row stays in editing, to be
// cancelled); a refusal shows "存盘失败，请检查原因！" with the database's text. True when stored.
bool acceptBillSave(QWidget *editor, const LedgerOutcome &outcome);

} // namespace tapbill
