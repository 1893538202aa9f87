#pragma once

// Approving and un-approving an account-change record: the record's flag and the kind's write into the
// customer archive happen together or not at all. No widgets here: the manage windows call these.

#include "customers/changes/change_rules.h"

#include <QString>
#include <QVariantMap>

namespace tapbill {

class DataSet;

// The current record of `records`, every column keyed by its name in lower case.
QVariantMap currentChangeRecord(const DataSet &records);

enum class ApprovalResult {
    Done,
    NoCustomer, // the archive write found no customer of the record's number: nothing changed
    Failed,     // a statement failed (or the record was changed elsewhere): nothing changed
};

// Sets the approval flag of the current record of `records` to `approve` and writes the kind's approval
// (or un-approval) into the archive, in one transaction. The record must stand in the other state;
// the kind's checks have been made. On anything but Done the record and the archive stay as they
// were, and `error` says why (the archive's "此编号的用户档案资料不存在！", or the database's text).
// On Done, `notice` holds what the operator must be told of the write (a reading the archive kept in
// place of the record's), or nothing.
ApprovalResult setChangeApproval(DataSet &records, const ChangeKind &kind, bool approve, QString *error,
                                 QString *notice = nullptr);

} // namespace tapbill
