#pragma once

#include "platform/report/reportvalue.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tapbill {

// A row of the print-format list `pjgs`: its code, name and template file in reports/.
struct PrintFormat
{
    QString bh;
    QString name;
    QString report;
};

// The print formats a new installation starts with, one per template that the sample sets serve.
QList<PrintFormat> defaultPrintFormats();

// The sample values with which the print-format window opens the designer on the template of format
// `bh`: the bill set, then the set of the format's kind ("03" survey, "04" registration, "07" mailing
// label, "08" tier form; the bill codes "01", "02", "05", "06", "09" the bill set again). Later sets
// overwrite variables of the same name, so for "07" 流水号 holds "123456789". `today` gives the dates.
ReportVariables printFormatSamples(const QString &bh, const QString &operatorName, const QDate &today);

} // namespace tapbill
