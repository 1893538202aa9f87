#pragma once

#include <QFile>
#include <QString>

namespace tapbill::bench {

// Removes an SQLite database file with its write-ahead log and shared-memory index: a log left
// beside a new file of the same name would be played into it.
inline void removeSqliteFile(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

} // namespace tapbill::bench
