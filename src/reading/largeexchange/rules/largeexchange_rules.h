#pragma once

// The large meters' exchange with the handheld terminals, record by record: the task row as the record
// the terminal receives, what a fetched record shows, whether it is staged and with which volume, and
// why the recording refuses a staged row.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tapbill {

// One task row of N_getdbcbzl (column names without regard to case) as the record of the large
// meters' file: as the ordinary task, except that SYXD carries the register's last volume and the file
// has no unpaid-bill count.
QVariantMap largeMeterTaskRecord(const QVariantMap &taskRow, const QString &readerCode);

// The volume read on the terminal: past the roll-over reading `rollOver` when the reading is lower
// than the previous one. Blank numbers count as 0. No minimum.
qint64 fetchedVolume(const QVariant &previous, const QVariant &current, const QVariant &rollOver);

// A fetched record (field names as the file spells them, without regard to case) as the upload window
// shows it: BJ "已抄", "换表" or "未抄" by POST_FLAG (other flags keep the note); SYXD the volume raised
// to JBYS for a read record, 0 for the others. The file itself is not touched.
QVariantMap shownFetchedRecord(const QVariantMap &record);

// A fetched record to stage: the reading of a record read ('1', '2' or another mark than blank, '3' or
// '4') whose current reading is there and not below 0. Nothing for the others.
struct StagedReading
{
    QString code;
    QDate cbrq; // the date entered on the terminal; invalid when it has none
    qint64 syxzds = 0;
    qint64 byxzds = 0;
    qint64 sysl = 0;
    QString zbxh;
    QString sbxh;
    bool meterChanged = false; // read with a meter change ('2')
};
std::optional<StagedReading> stagedReading(const QVariantMap &record);

// Why a staged row is not recorded; nothing when it is. `lastVolume` is the register's volume of its
// latest reading: a roll-over or a meter change not below 1.5 times it is entered by hand.
struct StagedCheck
{
    bool inRegister = false;
    QDate day;
    bool dayAlreadyRead = false;
    qint64 volume = 0;
    qint64 lastVolume = 0;
    bool rolledOver = false;
    bool meterChanged = false;
};
std::optional<QString> stagedReadingRefusal(const StagedCheck &check);

// A recorded reading's average daily volume: the volume over the days since the register's date
// (whole cubic metres, halves away from zero); 0 without an earlier register date.
qint64 stagedDailyVolume(qint64 volume, const QDate &registerDate, const QDate &day);

} // namespace tapbill
