#pragma once

// The rules of the customer archive that touch several rows together: a customer's reading position in
// his book (kept dense, 1..n), saving a customer, deleting one, renumbering one with his bills, and the
// statement of the archive list's search. Each change runs in one transaction; a failure leaves the
// database as it was and says why. No widgets here: the windows call these.

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace tapbill {

class Database;
class DataSet;
class Dialect;

// --- reading positions

// Moves customer `code` to position `target` of his reading book (clamped to 1..n, n the customers of the
// book); those between his old and new position shift one place towards his old one, so the book runs 1..n
// afterwards. No other book is touched. A book whose positions were not dense is numbered 1..n in its
// present order on the way. Answers false with `error` set when the customer does not exist or a statement
// fails; `newPosition` receives the position taken.
bool moveCustomerInBook(Database &db, const QString &code, int target, QString *error, int *newPosition = nullptr);

// The stored procedure changecbid (@Code, @AdjMode, @Movecbid) in the procedure registry: -1 up one
// place, 1 down one place, 0 to @Movecbid. @Movecbid is the target in every mode; when it is missing the
// mode moves one place from where the customer stands. Answers one row with the position taken (cbid).
void registerArchiveProcedures();

// --- saving

// Posts the customer row `jmda` is editing or inserting, with his reading position, in one transaction:
// a new customer takes the last position of his book + 1; an existing customer whose book changed takes
// the last position of the new book + 1 and his old book closes the gap. Concurrent savers into one book
// wait for each other (the book's row is locked first). False with `error` when the post or a statement
// failed; the row then stays in edit or insert state with its values.
bool postCustomer(DataSet &jmda, QString *error);

// --- deleting

// Deletes customer `code` keeping his book dense: the last customer of a book is deleted directly;
// any other is first moved to the end (changecbid), deleted, and the book's counter cbjda.cbid lowered by
// one. Bills and history rows stay. All or nothing; false with `error`.
bool deleteCustomer(Database &db, const QString &code, QString *error);

// --- renumbering

enum class RenumberResult {
    Renumbered,
    NoNumber,     // the new number is empty
    NumberExists, // a customer (perhaps this one) already has the new number
    Failed,       // a statement failed or the customer is gone; nothing changed
};

// Gives customer `oldCode` the number `newCode` (as given: the caller normalises it) and moves every bill
// of his along, in one transaction.
RenumberResult renumberCustomer(Database &db, const QString &oldCode, const QString &newCode, QString *error);

// Normalises a customer number typed for renumbering as every other entry point does: blanks removed,
// upper case, left-filled with '0' to `codelen` when `lauto` is on.
QString normaliseCustomerNumber(const QString &typed, int codelen, bool lauto);

// --- the archive list's search

// The order of the rows a search lists.
enum class CustomerOrder {
    Code,         // by customer number (the archive list)
    BookPosition, // by book, then reading position, then number (the reading order of a book)
    BookCode,     // by book, then customer number
};

// What the archive list searches by. Empty texts and unticked boxes are no condition. Numbers and
// sequence numbers come already filled (the window shows the filled value in its boxes).
struct CustomerSearch
{
    bool byBook = false;
    QString book; // the tree node's code (an area's code finds nobody: customers are filed under books)
    QString code1, code2; // 用户编号 from / to; a missing upper bound is the lower one
    QString zbxh1, zbxh2; // 抄表编号 from / to, likewise
    QString hm, dz, phone; // contain the text exactly as typed (no wildcards)
    bool byDate = false;   // 申报日期: installed from rq1 through the whole day rq2
    QDate rq1, rq2;
    QString yslb, sbxh, sbztbh, zbbh, qhbh; // the drop-downs' keys
    bool tiered = false; // 阶梯用水: tiered customers, of scheme jtbh when given
    QString jtbh;
    QString wwflb;
    // 使用期已到 / 使用期已过: the meter's service life ends in / ended before the year of rq1
    bool lifeDue = false;
    bool lifeOver = false;
    // The new-installation list: customers not yet approved only, and (抄表册号) those whose reading
    // sequence number begins with the chosen node's code.
    bool pendingOnly = false;
    QString sequenceBook;
    CustomerOrder order = CustomerOrder::Code;
};

struct SqlStatement
{
    QString sql;
    QVariantMap params;
};

// The statement of the search: the archive's columns, every condition bound, in the order asked for.
SqlStatement customerSearchStatement(const CustomerSearch &search, const Dialect &dialect);

} // namespace tapbill
