// handheldsim: enters readings into the task a folder terminal holds, as a meter reader would.
//
//   handheldsim [--root FOLDER] [--port COM1] [--seed N] [--date yyyy-MM-dd] [--large]
//
// --root defaults to the folder terminal's folder beside the program (build/handheld).

#include "handheldsim/handheldsim.h"
#include "platform/outside/handheldterminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace tapbill;

// Returns 2 for an invalid date, before the table is touched, and 1 when readTask reports an
// error; both messages go to stdout.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Enters readings into a handheld terminal's task."_s);
    parser.addHelpOption();
    const QCommandLineOption root(u"root"_s, u"The folder terminal's folder."_s, u"folder"_s);
    const QCommandLineOption port(u"port"_s, u"The port: COM1 ... COM4."_s, u"port"_s, u"COM1"_s);
    const QCommandLineOption seed(u"seed"_s, u"Repeats a run."_s, u"n"_s, u"1"_s);
    const QCommandLineOption date(u"date"_s, u"The reading date (large meters)."_s, u"yyyy-MM-dd"_s);
    const QCommandLineOption large(u"large"_s, u"The large meters' task: reading dates in RQ."_s);
    parser.addOptions({root, port, seed, date, large});
    parser.process(app);

    handheldsim::Options options;
    options.seed = parser.value(seed).toUInt();
    options.largeMeters = parser.isSet(large);
    // Without --date the day of the run is used, replacing the fixed default in Options.
    if (parser.isSet(date))
        options.readingDate = QDate::fromString(parser.value(date), u"yyyy-MM-dd"_s);
    else
        options.readingDate = QDate::currentDate();
    QTextStream out(stdout);
    // fromString gives an invalid date for text in another form and for impossible days such as
    // 2024-02-30. The check applies without --large too, though the date is written to the table
    // only with it.
    if (!options.readingDate.isValid()) {
        out << "handheldsim: the date is not yyyy-MM-dd\n";
        return 2;
    }
    const QString folder = parser.isSet(root) ? parser.value(root) : defaultTerminalFolder();
    // The index has to count from 0, because terminalTablePath adds one to it: index 0 leads to
    // the folder COM1.
    const QString path = handheldsim::terminalTablePath(folder, terminalPortIndex(parser.value(port)));
    const handheldsim::Outcome r = handheldsim::readTask(path, options);
    if (!r.error.isEmpty()) {
        out << "handheldsim: " << path << ": " << r.error << "\n";
        return 1;
    }
    // Rolled-over records are already within the read count, so the visible records add up as read
    // + meter changed + unread + stopped.
    out << path << ": read " << r.read << " (rolled over " << r.rolledOver << "), meter changed "
        << r.meterChanged << ", unread " << r.unread << ", stopped " << r.stopped << "\n";
    return 0;
}
