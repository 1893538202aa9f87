/*
 * Turns a list of invoices into the tab-separated text of the export, encodes it as GBK and saves
 * it. The writer calls invoiceExportText() itself, so a caller needs only a path, which
 * invoiceExportPath() can supply, and the lines.
 */
#include "charging/invoices/invoice_export_service.h"

#include "platform/text/gbk.h"

#include <QDir>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// 12.50 → "12.5", 12 → "12", without thousands separators.
QString shortest(Money m)
{
    QString s = m.toString(4);
    // Zeros are cut only behind a decimal point, otherwise 100 would shrink to 1. From 12.0000 the
    // four zeros go first and then the bare point.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A tiny negative amount can round to zero and keep its sign; it is written as plain 0.
    return s == u"-0"_s ? u"0"_s : s;
}

} // namespace

QByteArray invoiceExportText(const QString &invoiceCode, const QList<InvoiceLine> &lines)
{
    Money total;
    for (const InvoiceLine &l : lines)
        total += l.amount;
    const QString tab = u"\t"_s, end = u"\r\n"_s;
    QString text = QString::number(lines.size()) + tab + tab + shortest(total) + end;
    for (const InvoiceLine &l : lines)
        text += invoiceCode + tab + l.number + tab + shortest(l.amount) + tab
            + l.paid.toString(u"yyyy-MM-dd"_s) + end;
    return toGbk(text);
}

QString invoiceExportPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + u".txt"_s);
}

bool writeInvoiceExportFile(const QString &path, const QString &invoiceCode, const QList<InvoiceLine> &lines,
                            QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = invoiceExportText(invoiceCode, lines);
    // The order matters: commit() is reached only after a complete write, and it is what puts the
    // new file in place of the old.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = u"%1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace tapbill
