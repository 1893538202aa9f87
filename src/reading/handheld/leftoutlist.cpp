/*
 * Shows the readings an upload left out as a list that can be exported, previewed and printed.
 * showLeftOutList is the way in: it skips an empty list, builds the window, runs FormCreate and
 * brings it to the front. The constructor turns the rows into a result in memory and opens it as a
 * read-only data set, which feeds both the grid and the report. prepareReport pairs that data set
 * with a layout built in code.
 */
#include "reading/handheld/leftoutlist.h"

#include "core/forms/formwidgets.h"
#include "core/gridtools/gridexport.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/report/reporttemplate.h"
#include "platform/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Two columns on A4, the heading and the count on the first page, the column titles on every page.
ReportTemplate listTemplate()
{
    ReportTemplate t;
    t.title = u"未上传记录"_s;
    const double width = t.page.contentWidth();
    // Every item starts at the top of its band and is centred vertically; a caller that needs
    // another position moves the rectangle afterwards.
    const auto text = [](double x, double w, double h, const QString &content, Qt::Alignment align, int frame) {
        ReportItem item;
        item.rect = QRectF(x, 0, w, h);
        item.text = content;
        item.alignment = align | Qt::AlignVCenter;
        item.frame = frame;
        return item;
    };
    ReportBand title{ReportBandKind::Title, 16};
    ReportItem heading = text(0, width, 10, u"[标题]"_s, Qt::AlignHCenter, FrameNone);
    heading.font = ReportFont{u"宋体"_s, 14, true};
    title.items << heading;
    ReportItem count = text(0, width, 5, u"共 [条数] 条"_s, Qt::AlignLeft, FrameNone);
    // The heading covers 0 to 10, so the count runs from 11 to 16 and ends with the title band's
    // height of 16.
    count.rect.moveTop(11);
    title.items << count;
    // The reason column takes what the code column leaves: a content width of 190 would give it
    // 155. Header and detail use the same split so their frames line up.
    const double codeWidth = 35;
    ReportBand header{ReportBandKind::PageHeader, 7};
    header.items << text(0, codeWidth, 7, u"用户编号"_s, Qt::AlignHCenter, FrameAll)
                 << text(codeWidth, width - codeWidth, 7, u"原因"_s, Qt::AlignHCenter, FrameAll);
    ReportBand detail{ReportBandKind::Detail, 6};
    // The bracketed names must match the result's columns code and reason; those in the title band
    // match the variables set in prepareReport.
    detail.items << text(0, codeWidth, 6, u"[code]"_s, Qt::AlignLeft, FrameAll)
                 << text(codeWidth, width - codeWidth, 6, u"[reason]"_s, Qt::AlignLeft, FrameAll);
    t.bands << title << header << detail;
    return t;
}

} // namespace

LeftOutList::LeftOutList(const QString &heading, const QList<LeftOutRow> &list, QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(heading);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Closing deletes the window and its data set, so a pointer kept by the caller is no longer
    // valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    cmd_save = addToolButton(u"cmd_save"_s, u"保存"_s, ImgExport);
    SpeedButton1 = addToolButton(u"SpeedButton1"_s, u"打印预览"_s, ImgPrint);
    SpeedButton2 = addToolButton(u"SpeedButton2"_s, u"打印"_s, ImgPrint);
    SpeedButton3 = addBackButton(u"SpeedButton3"_s);
    // The null third argument leaves this window without a design button.
    bindReportButtons(SpeedButton1, SpeedButton2, nullptr);
    connect(cmd_save, &QToolButton::clicked, this, [this] { ExportGrid(DBGridEh1, this); });

    // A result filled by hand lets the data set open without a query. Its column names are the
    // ones the grid below and the printed layout refer to.
    ProcResult result;
    result.columns = {u"code"_s, u"reason"_s};
    for (const LeftOutRow &r : list)
        result.addRow({r.code, r.reason});
    rows = new DataSet(this);
    rows->setObjectName(u"rows"_s);
    rows->openResult(result);
    rows->setReadOnly(true);
    main_dbf->setDataSet(rows);
    addMainGrid({GridColumn(u"code"_s, u"用户编号"_s, 90), GridColumn(u"reason"_s, u"原因"_s, 520)});
    DBGridEh1->setReadOnly(true);
    // How many rows the list holds, on screen as on the print, in a panel of its own beside the
    // position and state the base window keeps: the operator checks it against the upload's counters.
    addStatusBar({260, 100, 200, 120})->setPanelText(3, u"共 %1 条"_s.arg(rows->recordCount()));
    resize(720, 460);
}

// Answers true without a test, since the constructor has already opened the rows.
bool LeftOutList::prepareReport()
{
    report().setTemplate(listTemplate(), u"wscjl.apt"_s);
    report().variables().setText(u"标题"_s, windowTitle());
    report().variables().setInteger(u"条数"_s, rows->recordCount());
    report().setDataSet(rows);
    return true;
}

LeftOutList *showLeftOutList(QWidget *parent, const QString &heading, const QList<LeftOutRow> &rows)
{
    if (rows.isEmpty())
        return nullptr;
    // Taking the parent's top-level window puts the list over that window even when the caller
    // passes a widget inside it.
    auto *list = new LeftOutList(heading, rows, parent ? parent->window() : nullptr);
    // The constructor does not run FormCreate, so it is called here before the window is shown.
    list->FormCreate();
    list->show();
    list->raise();
    list->activateWindow();
    return list;
}

} // namespace tapbill
