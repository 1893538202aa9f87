#pragma once

// A meter reader with a handheld terminal, for trials, tests and benchmarks. Over the task table a
// terminal holds, it enters readings as a reader would: of the records to read (POST_FLAG blank) it
// marks about six in ten read ('1', a current reading above the previous one), about one in ten read
// with a meter change ('2', the new meter's reading), the first with a roll-over reading read past the
// meter's maximum (the reading wraps to a small number), and leaves the others unread. Records of
// stopped meters ('3', '4') are left as they are. In the large meters' task each read record also gets
// its reading date in RQ. The choice follows `seed`, so a run can be repeated.

#include <QDate>
#include <QString>

namespace tapbill::handheldsim {

struct Options
{
    quint32 seed = 1;
    QDate readingDate = QDate(2013, 2, 14);
    bool largeMeters = false;
};

struct Outcome
{
    int read = 0;
    int meterChanged = 0;
    int rolledOver = 0; // also counted in `read`
    int unread = 0;
    int stopped = 0;
    QString error; // set when the table could not be read or written
};

// Works on the table at `path` in place.
Outcome readTask(const QString &path, const Options &options);

// The table a terminal on `port` (0 ... 3) of the folder terminal under `root` holds.
QString terminalTablePath(const QString &root, int port);

} // namespace tapbill::handheldsim
