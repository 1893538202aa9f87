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
    Refused,    // the record no longer stands as the list showed it, or fails the kind's check: nothing changed
    Failed,     // a statement failed: nothing changed
};

// Sets the approval flag of the current record of `records` to `approve` and writes the kind's approval
// (or un-approval) into the archive, in one transaction. The flag changes only from the state the list
// shows: a record approved (or un-approved) at another workstation meanwhile is Refused with the
// window's own words ("此记录已审核！", or the kind's not-approved message) and nothing is written, so
// that the archive write is never made twice; one deleted there is Refused as gone (recordGoneText()) and
// taken out of the list. The write takes the record as stored. On anything but
// Done the record and the archive stay as they were, and `error` says why (those words, the kind's
// check, the archive's "此编号的用户档案资料不存在！", or the database's text). Whatever the outcome, the
// list's row shows the record as it is stored afterwards.
// On Done, `notice` holds what the operator must be told of the write (a reading or a later meter the
// archive kept in place of the record's, on approval or un-approval), or nothing.
ApprovalResult setChangeApproval(DataSet &records, const ChangeKind &kind, bool approve, QString *error,
                                 QString *notice = nullptr);

} // namespace tapbill
