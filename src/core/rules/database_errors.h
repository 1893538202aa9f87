#pragma once

#include <QString>

namespace tapbill {

// What a database's answer means for the operator. The databases answer in their own (English) words;
// a message says in the office's words what failed, and below it, as its detail, why (when the answer
// shows a cause the operator can act on) followed by the database's own text, kept for whoever looks
// further.
enum class DatabaseFault {
    Other,          // nothing more specific can be said
    ReadOnly,       // the database file (or its folder), or the server, allows reading only
    CannotOpen,     // the database file cannot be opened, created or read
    DiskFull,       // no room left for the data
    Busy,           // locked by another program or workstation
    Unreachable,    // no connection to the server can be made
    ConnectionLost, // the server closed the connection, or there is none
    Damaged,        // the file is not a database of this system, or is damaged
    NoPermission,   // the database user lacks the privilege
    Duplicate,      // a row with the same key exists
    MissingValue,   // a column that must hold a value was left empty
    TooLong,        // a value longer than its column
};

// The fault an answer of SQLite or PostgreSQL (as the drivers word it) shows.
DatabaseFault classifyDatabaseError(const QString &databaseText);

// The office's sentence for a fault; `file` is the embedded database's file, named where the file is
// the cause (empty on a server). Empty for DatabaseFault::Other.
QString databaseFaultSentence(DatabaseFault fault, const QString &file);

// The detail of a message about a failure the database answered: the cause's sentence, when there is
// one, then the database's own text on the next line. A text already in the office's words stays as it
// is.
QString databaseErrorDetail(const QString &databaseText, const QString &file);

// Whether a text is written in the office's words (its first letter is Chinese) rather than a database's.
bool isOfficeText(const QString &text);

} // namespace tapbill
