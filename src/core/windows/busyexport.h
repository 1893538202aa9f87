#pragma once

#include "platform/report/reportpdfexport.h"

class QWidget;

namespace tapbill {

class Report;

// Writes the report to a PDF file off the interface thread while the busy window shows the pages done
// and offers 取消; returns when the file is written, the export failed (the reason in `error`) or the
// operator cancelled (no file is left). The busy window is modal, so nothing else is done meanwhile.
ReportPdfExport::Outcome ExportPdfWithBusyWindow(const Report &report, const QString &path, QWidget *parent = nullptr,
                                                 QString *error = nullptr);

} // namespace tapbill
