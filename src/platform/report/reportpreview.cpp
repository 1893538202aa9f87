/*
 * Shows one report page at a time as an image in a scroll area, under a bar of buttons for paging,
 * zooming and printing. Paging, zooming and resizing change only the page index, the zoom or the
 * fit mode and then call refresh(), the one place that redraws the image and updates the page
 * label and the buttons. Fit modes recompute the zoom from the viewport on each refresh, while a
 * fixed zoom stays as chosen. The report is held by plain pointer and asked again for its page
 * count and images, so it must outlive the dialog.
 */
#include "platform/report/reportpreview.h"

#include "platform/report/report.h"
#include "platform/widgets/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QToolButton *makeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

struct ZoomChoice
{
    const char16_t *text;
    double factor; // 0: page width, -1: whole page
};

// The factor doubles as a mode code for zoomChosen(), so real factors must stay above 0.
constexpr ZoomChoice kZooms[] = {
    {u"50%", 0.5}, {u"75%", 0.75}, {u"100%", 1.0}, {u"125%", 1.25}, {u"150%", 1.5}, {u"200%", 2.0},
    {u"页宽", 0}, {u"整页", -1},
};

} // namespace

ReportPreviewDialog::ReportPreviewDialog(Report *report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
{
    setObjectName(u"ReportPreviewDialog"_s);
    const QString title = report->reportTemplate().title;
    setWindowTitle(title.isEmpty() ? u"打印预览"_s : u"打印预览 - %1"_s.arg(title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    auto *bar = new QHBoxLayout;
    cmd_print = makeButton(this, u"cmd_print"_s, u"打印"_s);
    cmd_first = makeButton(this, u"cmd_first"_s, u"首页"_s);
    cmd_prior = makeButton(this, u"cmd_prior"_s, u"上页"_s);
    cmd_next = makeButton(this, u"cmd_next"_s, u"下页"_s);
    cmd_last = makeButton(this, u"cmd_last"_s, u"末页"_s);
    cmd_close = makeButton(this, u"cmd_close"_s, u"关闭"_s);
    pageLabel = new QLabel(this);
    pageLabel->setObjectName(u"pageLabel"_s);
    zoom = new QComboBox(this);
    zoom->setObjectName(u"zoom"_s);
    for (const auto &z : kZooms)
        zoom->addItem(QString::fromUtf16(z.text), z.factor);
    // Index 2 is the 100% entry and matches the initial m_zoom of 1.0; a change of order in kZooms
    // must be followed here. Setting the index from code does not emit activated(), so
    // zoomChosen() is not run.
    zoom->setCurrentIndex(2);
    bar->addWidget(cmd_print);
    bar->addSpacing(12);
    bar->addWidget(cmd_first);
    bar->addWidget(cmd_prior);
    bar->addWidget(pageLabel);
    bar->addWidget(cmd_next);
    bar->addWidget(cmd_last);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(u"显示比例"_s, this));
    bar->addWidget(zoom);
    bar->addStretch();
    bar->addWidget(cmd_close);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Made without a parent because setWidget() hands it to the scroll area. The area does not
    // resize its widget by itself, so refresh() has to size the label.
    m_pageView = new QLabel;
    m_pageView->setObjectName(u"pageView"_s);
    m_pageView->setFrameShape(QFrame::Box);
    m_scroll->setWidget(m_pageView);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(cmd_first, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(cmd_prior, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(cmd_next, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(cmd_last, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount() - 1); });
    connect(cmd_close, &QToolButton::clicked, this, &QDialog::accept);
    connect(cmd_print, &QToolButton::clicked, this, &ReportPreviewDialog::printClicked);
    connect(zoom, &QComboBox::activated, this, &ReportPreviewDialog::zoomChosen);

    resize(900, 700);
    refresh();
}

int ReportPreviewDialog::pageCount() const
{
    return m_report->pageCount();
}

void ReportPreviewDialog::setCurrentPage(int page)
{
    // The clamp lets buttons and keys pass m_page - 1 or m_page + 1 unchecked: with 5 pages a
    // request for 5 becomes 4 and -1 becomes 0. The inner qMax keeps the upper bound at 0 when
    // there are no pages.
    const int clamped = qBound(0, page, qMax(0, pageCount() - 1));
    // A page already shown is not drawn again, but a null image gets another try.
    if (clamped == m_page && !m_image.isNull())
        return;
    m_page = clamped;
    refresh();
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreviewDialog::setZoomFactor(double factor)
{
    // A fixed factor ends the fit mode; otherwise refresh() would overwrite m_zoom at once.
    m_fitMode = 0;
    m_zoom = qBound(0.1, factor, 8.0);
    refresh();
}

void ReportPreviewDialog::zoomChosen(int index)
{
    const double f = zoom->itemData(index).toDouble();
    if (f > 0) {
        setZoomFactor(f);
        return;
    }
    // The exact comparison holds because 0 comes unchanged from kZooms: 0 selects page width (1),
    // -1 the whole page (2).
    m_fitMode = f == 0 ? 1 : 2;
    refresh();
}

double ReportPreviewDialog::fitZoom(bool wholePage) const
{
    const QSizeF paper = m_report->reportTemplate().page.paperSize();
    const double dpi = logicalDpiX();
    const QSize view = m_scroll->viewport()->size() - QSize(8, 8);
    // Dividing by 25.4 turns millimetres into pixels: paper 210 mm wide at 96 dpi is about 794
    // pixels, so a usable width of 397 gives 0.5. The 8 pixels held back above leave room for the
    // label's frame.
    const double byWidth = view.width() / (paper.width() * dpi / 25.4);
    if (!wholePage)
        return qMax(0.1, byWidth);
    const double byHeight = view.height() / (paper.height() * dpi / 25.4);
    // The smaller factor keeps both sides in view, and the floor of 0.1 covers a tiny or not yet
    // laid out viewport.
    return qMax(0.1, qMin(byWidth, byHeight));
}

void ReportPreviewDialog::refresh()
{
    if (m_fitMode != 0)
        m_zoom = fitZoom(m_fitMode == 2);
    const int count = pageCount();
    // The zoom goes into the resolution instead of scaling a finished image, so text stays sharp:
    // 96 dpi at 150% is drawn at 144 dpi. Without pages a null image clears the view.
    m_image = count > 0 ? m_report->renderPageImage(m_page, logicalDpiX() * m_zoom) : QImage();
    m_pageView->setPixmap(QPixmap::fromImage(m_image));
    // One pixel on each side for the box frame, so that it does not cover the page's edge.
    m_pageView->resize(m_image.size() + QSize(2, 2));
    pageLabel->setText(u"第 %1 页 / 共 %2 页"_s.arg(count > 0 ? m_page + 1 : 0).arg(count));
    cmd_first->setEnabled(m_page > 0);
    cmd_prior->setEnabled(m_page > 0);
    cmd_next->setEnabled(m_page + 1 < count);
    cmd_last->setEnabled(m_page + 1 < count);
}

// Home and End turn pages only together with Ctrl; alone they go on to QDialog like other keys,
// which also keeps Escape closing the dialog.
void ReportPreviewDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the fit modes depend on the window size; a fixed zoom needs no new drawing.
    if (m_fitMode != 0)
        refresh();
}

void ReportPreviewDialog::printClicked()
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        showWarning(this, u"没有安装打印机，不能打印！"_s);
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    // Set before the dialog is built, so that it opens with the report's own paper and margins.
    printer.setPageLayout(m_report->pageLayout());
    QPrintDialog dialog(&printer, this);
    // The qMax keeps the range valid, 1 to 1, when the report has no pages.
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() == QDialog::Accepted)
        m_report->print(printer);
}

} // namespace tapbill
