#pragma once

// Account-change records: a registered request to change one customer's row of the archive (a new
// meter, a new name, a closure ...). Every kind is registered in a change table, listed by a manage
// window over a date range and approved there, which writes the change into the archive. The kinds
// behave alike; what sets one apart is told by its description here, and the windows and the approval
// are built once over it. No widgets here.

#include "customers/archive/archive_service.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tapbill {

class Dialect;

// How the manage window fills a typed customer number before it searches.
enum class NumberFill {
    BySetting, // left-filled with '0' to codelen only while the zero-fill setting is on
    Always,    // left-filled to codelen whatever the setting says
};

// What the register window does besides telling the operator, when the typed number names no customer.
enum NotFoundReaction {
    KeepBox = 0,
    ClearBox = 1, // the number box is emptied
    FocusBox = 2, // the focus goes back into the number box
    ClearCode = 4, // the record's customer number is emptied
};

// An archive write of an approval or un-approval: one UPDATE of jmda, its parameters taken from the
// record's columns (parameter name → record column). The customer number is always bound to :code.
struct ArchiveWrite
{
    QString statement;
    QList<std::pair<QString, QString>> params;
    bool isEmpty() const { return statement.isEmpty(); }
};

// What the archive already stands on that an approval must not write over: a reading taken on what
// the approval installs before the approval came, or a later record. Where `find` finds a row for the
// record, the approval writes `keeping` in place of the kind's own write (an empty one: nothing) and
// tells the operator `notice`.
struct ArchiveStanding
{
    // A statement whose first row is what the archive stands on, if anything. Given the record's columns.
    std::function<SqlStatement(const QVariantMap &record)> find;
    ArchiveWrite keeping;
    std::function<QString(const QVariantMap &record, const QVariantMap &found)> notice;
};

// A search condition a kind adds to the common ones: column = value when the value is not empty.
struct ExtraCondition
{
    QString column;
    QString value;
};

struct ChangeKind
{
    QString id;             // short name used in code ("meter")
    QString table;          // the change table
    QString list;           // the data module's list the windows share
    std::optional<int> lb;  // for the kinds sharing one table: the rows of this kind
    QString manageWindow, manageCaption;
    QString registerWindow, registerCaption;
    QString rightCode;
    QString dateColumn = QStringLiteral("rq"); // the manage window's date range applies to it
    QString nameColumn = QStringLiteral("hm"); // the name criterion
    // The terms the list is ordered, and so exported, by; an empty value comes first in each.
    QStringList order;
    int firstDays = 30;     // the first run lists this many days back from today
    NumberFill numberFill = NumberFill::BySetting;
    bool limitCodeLength = true;   // the number boxes accept no more than codelen characters
    bool limitRegisterCode = true; // the register window's number box likewise
    bool fillSequence = true;      // sequence-number criteria right-filled to ten
    bool sequenceCriteria = true;  // the manage window has the sequence-number boxes
    bool lengthCounter = true;     // the register window counts the typed number's characters
    bool lookUpWhileModifying = false; // the customer look-up also runs while a record is modified
    // Archive column → record column, copied when the customer is found by number.
    QList<std::pair<QString, QString>> copies;
    int notFound = ClearBox;
    // The customer refused on registration (a state check): the refusal's text, or empty. Given the
    // archive row's columns (keys in lower case, as every column map here).
    std::function<QString(const QVariantMap &customer)> stateCheck;
    // Checks before an approval is posted: the refusal's text, or empty. Given the record's columns.
    std::function<QString(const QVariantMap &record)> approvalCheck;
    ArchiveWrite approve;
    // What the archive may stand on already, looked for in this order under the customer's archive row;
    // the first found decides the approval's write.
    QList<ArchiveStanding> standing;
    // The un-approve item, where the kind has one; an empty write clears the flag only.
    std::optional<ArchiveWrite> unapprove;
    // Likewise for the un-approval: what the archive may stand on that its write must not move back over.
    QList<ArchiveStanding> unapproveStanding;
    QString notApprovedMessage = QStringLiteral("此记录未已审核！");
    QString unapproveQuestion = QStringLiteral("是否确认取消审核吗？");
    // The register window's required boxes in the order tested: caption label names and editor names.
    QStringList requiredLabels;
    QStringList requiredEditors;
};

// The meter change.
const ChangeKind &meterChangeKind();

// The meter on the wall. Once a meter change is approved, the archive stands on the new meter from the
// change day (`jmda.hbrq`) on: a reading dated before that day is the old meter's, and one dated on that
// day is the new meter's only when it was taken as a meter-change reading. Whatever order the office
// keys readings in and approves changes, the old meter's readings never move the archive again.
// A meter-change reading: entered as 换表抄表 (`inputfs` '2') or carried from a terminal as 换表.
bool isMeterChangeReading(const QVariant &inputfs, const QVariant &zt);
// The archive takes a reading of day `reading` only while its change day lies before this day (a
// statement asks `hbrq IS NULL OR hbrq < :bound`). Days count, not hours: a change registered late in
// the day still takes a meter-change reading made that morning.
QDate archivesMeterBound(const QDate &reading, bool changeReading);
// Whether a reading of day `reading` moves an archive whose meter was changed on `changed` (null: no
// approved change).
bool readsTheArchivesMeter(const QDate &reading, const QDate &changed, bool changeReading);

// The meter events, sharing one table: removal, reinstallation, base-reading correction, supply
// suspension and supply resumption.
const ChangeKind &meterRemovalKind();
const ChangeKind &reinstallationKind();
const ChangeKind &baseReadingKind();
const ChangeKind &suspensionKind();
const ChangeKind &resumptionKind();

// The account records: rename, water-use category change, closure and direct-debit bank account.
const ChangeKind &renameKind();
const ChangeKind &categoryKind();
const ChangeKind &closureKind();
const ChangeKind &bankAccountKind();

// What a manage window searches by, as the operator typed it (filled by fillChangeSearch).
struct ChangeSearch
{
    QString code1, code2;
    QString zbxh1, zbxh2;
    QDate rq1, rq2;        // both days whole
    QString name;          // contained in the kind's name column, signs standing for themselves
    int approval = 10;     // 10 every record, 0 registered, 1 approved
    QList<ExtraCondition> extra; // placed after the sequence numbers, before the approval flag
};

// The ranges and name of a manage window's criteria boxes (code, zbxh, the dates, hm); the approval
// and the kind's extra conditions are the window's own.
ChangeSearch changeSearchOf(const SearchCriteria &criteria);

// The numbers filled as the kind says (the window shows the filled values): customer numbers by the
// kind's fill rule, a missing upper number taking the lower one, sequence numbers right-filled to ten
// where the kind fills them, likewise completed.
ChangeSearch fillChangeSearch(const ChangeKind &kind, ChangeSearch search, int codelen, bool lauto);

// The statement of the manage window: the kind's rows in the date range (never without it), every
// typed value bound, in the kind's order.
SqlStatement changeSearchStatement(const ChangeKind &kind, const ChangeSearch &search, const Dialect &dialect);

// The parameters of an archive write from a record's columns (keys in lower case); :code is always
// the record's number.
QVariantMap archiveWriteParams(const ArchiveWrite &write, const QVariantMap &record);

} // namespace tapbill
