/*
 * Turns a database driver's error text into something the operator can read. Control runs through
 * databaseErrorDetail: empty text and text that begins in Chinese pass straight through, anything
 * else goes to classifyDatabaseError, and the sentence for the resulting fault is set above the
 * original words. Classification rests on fixed English phrases found anywhere in the text, with
 * no error codes involved.
 */
#include "core/rules/database_errors.h"

#include <QDir>

#include <initializer_list>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Case is ignored because the answers vary in it: SQLite writes "UNIQUE constraint failed" where
// the list below has "unique constraint failed".
bool holdsAny(const QString &text, std::initializer_list<QStringView> words)
{
    for (QStringView w : words)
        if (text.contains(w, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

DatabaseFault classifyDatabaseError(const QString &databaseText)
{
    const QString &t = databaseText;
    if (t.trimmed().isEmpty())
        return DatabaseFault::Other;
    // Order matters where an answer holds words of two kinds: the cause comes first (a read-only
    // file is the reason a write "could not" happen, not a lost connection).
    if (holdsAny(t, {u"readonly database", u"read-only", u"read only database"}))
        return DatabaseFault::ReadOnly;
    if (holdsAny(t, {u"database or disk is full", u"no space left on device", u"could not extend file", u"disk full"}))
        return DatabaseFault::DiskFull;
    if (holdsAny(t, {u"file is not a database", u"disk image is malformed", u"database corruption"}))
        return DatabaseFault::Damaged;
    if (holdsAny(t, {u"unable to open database file", u"disk i/o error", u"attempt to write a database that has been moved"}))
        return DatabaseFault::CannotOpen;
    if (holdsAny(t, {u"database is locked", u"database table is locked", u"lock timeout", u"could not obtain lock",
                     u"deadlock detected"}))
        return DatabaseFault::Busy;
    // Must stay ahead of the next group: "connection to server at ... failed: server closed the
    // connection unexpectedly" matches both and counts as a lost connection.
    if (holdsAny(t, {u"terminating connection", u"server closed the connection", u"no connection to the server",
                     u"could not receive data from server", u"could not send data to server", u"connection not open",
                     u"lost synchronization with server", u"driver not loaded"}))
        return DatabaseFault::ConnectionLost;
    if (holdsAny(t, {u"could not connect to server", u"connection to server", u"connection refused",
                     u"could not translate host name", u"timeout expired"}))
        return DatabaseFault::Unreachable;
    if (holdsAny(t, {u"permission denied", u"must be owner of"}))
        return DatabaseFault::NoPermission;
    if (holdsAny(t, {u"unique constraint failed", u"duplicate key value"}))
        return DatabaseFault::Duplicate;
    if (holdsAny(t, {u"not null constraint failed", u"violates not-null constraint"}))
        return DatabaseFault::MissingValue;
    if (holdsAny(t, {u"value too long for type"}))
        return DatabaseFault::TooLong;
    // An unlisted or translated answer ends up here, and the operator then sees the database's
    // text alone.
    return DatabaseFault::Other;
}

QString databaseFaultSentence(DatabaseFault fault, const QString &file)
{
    const QString shown = QDir::toNativeSeparators(file);
    // There is no default label, so the compiler can warn when a new fault has no sentence; the
    // return after the switch covers values outside the enum.
    switch (fault) {
    case DatabaseFault::Other:
        return {};
    case DatabaseFault::ReadOnly:
        return file.isEmpty()
            ? u"数据库服务器只允许读取，数据没有写入。"_s
            : u"数据库文件 %1 只能读取、不能写入，数据没有写入。请检查该文件和它所在的文件夹是否允许写入。"_s.arg(shown);
    case DatabaseFault::CannotOpen:
        return file.isEmpty() ? u"不能打开数据库。"_s
                              : u"不能读写数据库文件 %1，请检查该文件和它所在的文件夹是否存在并允许读写。"_s.arg(shown);
    case DatabaseFault::DiskFull:
        return file.isEmpty() ? u"数据库服务器的磁盘空间已满，数据没有写入。"_s
                              : u"磁盘空间已满，数据没有写入数据库文件 %1。"_s.arg(shown);
    case DatabaseFault::Busy:
        return u"数据库正被其他程序或工作站占用，请稍后重试。"_s;
    case DatabaseFault::Unreachable:
        return u"连接不上数据库服务器，请检查服务器的地址、端口和服务器是否已经启动。"_s;
    case DatabaseFault::ConnectionLost:
        return u"与数据库的连接已断开，这次操作没有完成，可以重新操作。"_s;
    case DatabaseFault::Damaged:
        return file.isEmpty() ? u"数据库已损坏。"_s : u"数据库文件 %1 已损坏或不是本系统的数据库。"_s.arg(shown);
    case DatabaseFault::NoPermission:
        return u"登录数据库的用户没有这项操作的权限。"_s;
    case DatabaseFault::Duplicate:
        return u"已有相同编号的记录，不能重复保存。"_s;
    case DatabaseFault::MissingValue:
        return u"有必须填写的内容没有填写。"_s;
    case DatabaseFault::TooLong:
        return u"输入的内容超过了允许的长度。"_s;
    }
    return {};
}

QString databaseErrorDetail(const QString &databaseText, const QString &file)
{
    const QString text = databaseText.trimmed();
    // A finished detail begins in Chinese, so passing it through here again does not add a second
    // sentence.
    if (text.isEmpty() || isOfficeText(text))
        return text;
    // For example, "database is locked" is classified as Busy and comes back as the Busy sentence,
    // a line break and "database is locked".
    const QString cause = databaseFaultSentence(classifyDatabaseError(text), file);
    return cause.isEmpty() ? text : cause + u'\n' + text;
}

bool isOfficeText(const QString &text)
{
    // The first letter tells: a database's answer may quote a Chinese value ("Key (hm)=(张三) already
    // exists"), but it begins in the database's own words.
    for (const QChar ch : text) {
        // Digits, quotes and brackets are skipped: "1. 数据" is judged by 数, "ERROR: 张三" by E.
        if (!ch.isLetter())
            continue;
        // The ranges are the basic Han block, extension A and the compatibility ideographs. This
        // first letter settles the answer, whatever follows it.
        const char16_t u = ch.unicode();
        return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF);
    }
    // Text without a single letter, such as "23505", counts as the database's.
    return false;
}

} // namespace tapbill
