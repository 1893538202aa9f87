/*
 * Plays a meter reader over a task table: readTask opens it exclusively, walks the visible
 * records, picks a result for each one with a blank flag and writes it back before going on.
 * terminalTablePath builds the path a caller can pass to it. One random generator serves the whole
 * walk, so results depend on the record order and the number of draws as well as on the seed.
 */
#include "handheldsim/handheldsim.h"

#include "platform/dbase/dbftable.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QDir>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tapbill::handheldsim {

QString terminalTablePath(const QString &root, int port)
{
    return QDir(root).filePath(u"COM%1/"_s.arg(port + 1) + kTerminalTableName);
}

Outcome readTask(const QString &path, const Options &options)
{
    Outcome outcome;
    DbfTable table;
    if (!table.open(path, DbfTable::Mode::Exclusive)) {
        outcome.error = table.errorText();
        return outcome;
    }
    QRandomGenerator random(options.seed);
    bool rollOverDone = false;
    for (int record : table.visibleRecords()) {
        const QString flag = table.value(record, u"POST_FLAG"_s).toString().trimmed();
        // Any nonblank flag lands here, so a second run over the same table also counts the
        // records marked by the first as stopped.
        if (!flag.isEmpty()) {
            ++outcome.stopped;
            continue;
        }
        const qint64 previous = table.value(record, u"SYXZDS"_s).toLongLong();
        const qint64 maximum = table.value(record, u"KDJXZ"_s).toLongLong();
        const qint64 volume = 1 + random.bounded(40);
        QVariantMap values;
        if (!rollOverDone && maximum > 0) {
            // Read past the meter's maximum: the dial starts again at 0.
            rollOverDone = true;
            // With maximum 9999, volume 5 and previous reading 1200, the current reading becomes 4
            // and the previous one is raised to 9997, so the pair shows a wrap; a previous reading
            // of 9994 or more is kept.
            values = {{u"POST_FLAG"_s, PostFlag::Read}, {u"BYXZDS"_s, volume - 1}};
            if (previous < maximum - volume)
                values.insert(u"SYXZDS"_s, maximum - 2);
            ++outcome.read;
            ++outcome.rolledOver;
        } else {
            // 0 to 5 is read, 6 is a meter change, 7 to 9 is unread; unread records skip the
            // update, so their flag stays blank.
            const quint32 roll = random.bounded(10);
            if (roll < 6) {
                values = {{u"POST_FLAG"_s, PostFlag::Read}, {u"BYXZDS"_s, previous + volume}};
                ++outcome.read;
            } else if (roll == 6) {
                values = {{u"POST_FLAG"_s, PostFlag::MeterChanged}, {u"BYXZDS"_s, random.bounded(10)}};
                ++outcome.meterChanged;
            } else {
                ++outcome.unread;
                continue;
            }
        }
        if (options.largeMeters)
            values.insert(u"RQ"_s, options.readingDate);
        if (!table.update(record, values)) {
            outcome.error = table.errorText();
            return outcome;
        }
    }
    return outcome;
}

} // namespace tapbill::handheldsim
