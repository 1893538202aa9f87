#pragma once

// The bank direct-debit procedures in the procedure registry, each one transaction (the registry's):
//
// N_getyhout(@ny1, @ny2, @yhbh) lists the unpaid (yjbz '0') bank-debit (jffs '3') bills of the bank's
// customers with an account number, billing months @ny1 to @ny2 (yyyymm, both included), by customer
// number, reading date and bill. `code` comes blank-padded to ten characters, as the banks' files have
// always carried it; money that is null reads 0. Nothing is written.
//
// yh_tryinput(@wsid) matches each result row staged by the workstation @wsid to the one unpaid
// bank-debit bill of its bank's customer with its number and reading day: bj 1 and the bill's id kept
// in cb_id; a row with no such bill, or more than one, gets bj 0. No bill changes.
//
// yh_input(@wsid, @yhbh) marks the kept bill of every matched, debited staged row paid (yjbz '1', jkrq
// the staged posting date) and clears the bank's lock. When one of those bills is no longer unpaid
// (paid at the counter meanwhile, or the file posted before) nothing is posted: "数据有误，请检查！".

#include <QString>
#include <QStringList>

namespace tapbill {

void registerBankProcedures();

// The columns of N_getyhout, in order (the spreadsheet form takes its first six by position).
QStringList bankCollectionColumns();

// "数据有误，请检查！"
QString bankResultFaultText();

} // namespace tapbill
