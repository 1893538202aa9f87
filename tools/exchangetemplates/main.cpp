// Writes the two empty exchange tables of the handheld terminals into a folder:
//   <folder>/cbtmp.dbf          the ordinary task's template
//   <folder>/down/cbdata.dbf    the large meters' task file
// Usage: exchangetemplates <folder>

#include "platform/dbase/dbftable.h"
#include "reading/handheld/rules/exchange_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace tapbill;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (app.arguments().size() != 2) {
        err << "usage: exchangetemplates <folder>\n";
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    if (!folder.mkpath(u"down"_s)) {
        err << "cannot make " << folder.filePath(u"down"_s) << "\n";
        return 1;
    }
    QString error;
    if (!DbfTable::create(folder.filePath(u"cbtmp.dbf"_s), exchangeFields(ExchangeKind::Ordinary), &error)
        || !DbfTable::create(folder.filePath(u"down/cbdata.dbf"_s), exchangeFields(ExchangeKind::LargeMeter), &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
