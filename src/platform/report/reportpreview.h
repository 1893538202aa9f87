#pragma once

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace tapbill {

class Report;

// The modal preview of a prepared report: page navigation, zoom and printing (the print dialog chooses
// printer, copies and pages). Controls: cmd_print, cmd_first, cmd_prior, cmd_next, cmd_last, cmd_close,
// the zoom box `zoom` and the page label `pageLabel`.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportPreviewDialog(Report *report, QWidget *parent = nullptr);

    int currentPage() const { return m_page; } // 0-based
    int pageCount() const;
    void setCurrentPage(int page);
    // Zoom as a factor of the page's natural size on screen (1.0 = 100%).
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double factor);
    // The page as shown.
    QImage shownImage() const { return m_image; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void zoomChosen(int index);
    void refresh();
    void printClicked();
    double fitZoom(bool wholePage) const;

    Report *m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_fitMode = 0; // 0 fixed, 1 page width, 2 whole page
    QImage m_image;
    QToolButton *cmd_print = nullptr;
    QToolButton *cmd_first = nullptr;
    QToolButton *cmd_prior = nullptr;
    QToolButton *cmd_next = nullptr;
    QToolButton *cmd_last = nullptr;
    QToolButton *cmd_close = nullptr;
    QComboBox *zoom = nullptr;
    QLabel *pageLabel = nullptr;
    QLabel *m_pageView = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace tapbill
