#pragma once

// Where the documents the windows print go: to the printer (or the preview) unless a hook is set, which
// then receives each prepared report instead. Tests set one to read what would have been printed; the
// windows never ask whether one is set.

#include <QString>

#include <functional>

class QWidget;

namespace tapbill {

class Report;

// One prepared document: its report (template and variables set) and the name of its template.
struct PrintJob
{
    Report &report;
    QString templateName;
    bool preview = false; // the operator asked to see it first
};

// The job of a report as it stands, named by the file name of the template it loaded.
PrintJob printJobOf(Report &report, bool preview = false);

// Answers whether the document was printed (a hook that only records answers true).
using PrintHook = std::function<bool(const PrintJob &job)>;

// Sets the hook for every window; an empty one sends documents to the printer again.
void setPrintHook(PrintHook hook);

// Hands the job to the hook when one is set; else previews it over `parent` or prints it. Answers what
// the hook or the printing answered.
bool printDocument(const PrintJob &job, QWidget *parent = nullptr);

// Sets a hook for as long as it lives, then sends documents to the printer again.
class ScopedPrintHook
{
public:
    explicit ScopedPrintHook(PrintHook hook) { setPrintHook(std::move(hook)); }
    ~ScopedPrintHook() { setPrintHook({}); }
    ScopedPrintHook(const ScopedPrintHook &) = delete;
    ScopedPrintHook &operator=(const ScopedPrintHook &) = delete;
};

} // namespace tapbill
