/*
 * Sets up the window for the paid bills of the value-added-tax customers on the comparison frame.
 * taxDetailFamily declares one run with two views, and FormCreate gives the area and book boxes
 * other lists and lets the date boxes be emptied. An empty date is held as the box's lowest date:
 * eventFilter sets it and takes it away again, and dateCriterion turns it into Null for both the
 * procedure's arguments and the printed criteria. A change to that marker touches all of them.
 */
#include "reports/comparison/taxdetailreport.h"

#include "core/helpers/formhelpers.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/widgets/dbeditors.h"

#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

ReportColumn formatted(const QString &field, const QString &title, const QString &format)
{
    ReportColumn c = ReportColumn::plain(field, title);
    c.format = format;
    return c;
}

} // namespace

ReportFamily taxDetailFamily()
{
    const QString money = u"0.00"_s;
    ReportFamily f;
    f.caption = u"增值税户已交明细表"_s;
    f.lb = 200;
    f.kindCommands = false;
    ReportKind details;
    details.xh = 1;
    details.dataSet = u"QP1"_s;
    details.procedure = u"N_zjsmxb"_s;
    details.columns = {ReportColumn::plain(u"code"_s, u"用户编号"_s),
                       ReportColumn::plain(u"hm"_s, u"户名"_s),
                       ReportColumn::plain(u"zjsh"_s, u"增值税号"_s),
                       formatted(u"cbrq"_s, u"抄表日期"_s, u"yyyy-mm-dd"_s),
                       ReportColumn::plain(u"syxzds"_s, u"上月行度"_s),
                       ReportColumn::plain(u"byxzds"_s, u"本月行度"_s),
                       ReportColumn::plain(u"sysl"_s, u"实用度数"_s),
                       formatted(u"sfje"_s, u"水费金额"_s, money),
                       formatted(u"pwje"_s, u"污处费"_s, money),
                       formatted(u"wwf"_s, u"卫生费"_s, money),
                       formatted(u"cnje"_s, u"违约金"_s, money),
                       formatted(u"zje"_s, u"总金额"_s, money),
                       formatted(u"jkrq"_s, u"交款日期"_s, u"yyyy-mm-dd"_s),
                       ReportColumn::plain(u"skyname"_s, u"收款员"_s)};
    details.frozen = 2;
    details.templateFile = u"zjsmx.apt"_s;
    details.timeoutSeconds = 240;
    // The paid water fee of the same rows in the fee layout; the other columns of that layout are not
    // columns of these rows and stay empty.
    ReportKind fees = details;
    // fees starts as a copy, so the data set, procedure and timeout stay those of details, and the
    // lines below replace what differs. The copy has to be taken after details is complete.
    // sharesWith 1 makes it a second view of the first kind's rows.
    fees.xh = 2;
    fees.sharesWith = 1;
    ReportColumn fee = ReportColumn::sum(u"sfje"_s, u"水费金额"_s);
    fee.format = money;
    fees.columns = {ReportColumn::plain(u"cmon"_s, u"月份"_s), fee, ReportColumn::plain(u"hs"_s, u"户数"_s),
                    formatted(u"sfbl"_s, u"水费比例"_s, u"0.000000"_s)};
    fees.frozen = 0;
    fees.templateFile = u"yfxsfje.apt"_s;
    f.kinds = {details, fees};
    return f;
}

TR_zjsmxfrm::TR_zjsmxfrm(QWidget *parent)
    : TComparisonReportForm(taxDetailFamily(), parent)
{
}

void TR_zjsmxfrm::FormCreate()
{
    TComparisonReportForm::FormCreate();
    dropExport();
    // No master-meter box: 所属总表 here is the customer's master-meter class, in the area box's place.
    zbbh->setVisible(false);
    if (QLabel *l = findChild<QLabel *>(u"lbl_zbbh"_s))
        l->setVisible(false);
    if (QLabel *l = findChild<QLabel *>(u"lbl_qhbh"_s))
        l->setText(u"所属总表"_s);
    CustomerLists &c = customerLists();
    if (DataSet *classes = ownList(u"bhlb"_s, c.bhlb)) {
        ReopenDataSet(classes);
        qhbh->setKeyField(u"tsdm"_s);
        qhbh->setListFields(u"tsdm;tsmc"_s);
        qhbh->setDisplayField(u"tsmc"_s);
        qhbh->setListDataSet(classes);
    }
    qhbh->clearValue();
    // Every area and book, not narrowed to an area.
    cbch->removeEventFilter(this);
    if (DataSet *books = ownList(u"cbjda"_s, c.cbjda)) {
        ReopenDataSet(books);
        cbch->setKeyField(u"bh"_s);
        cbch->setListFields(u"bh;name"_s);
        cbch->setDisplayField(u"name"_s);
        cbch->setListDataSet(books);
    }
    cbch->clearValue();
    // A date box may be emptied (its lowest date shows blank, Delete empties it): that side stays open.
    for (QDateEdit *d : {rq1, rq2}) {
        // The lowest date is the marker for "no date", so 1 January 1800 itself cannot be asked
        // for. The special text is a space because Qt takes an empty one as none and would show
        // the date.
        d->setMinimumDate(QDate(1800, 1, 1));
        d->setSpecialValueText(u" "_s);
        d->installEventFilter(this);
    }
    repname->setKeyValue(1);
}

bool TR_zjsmxfrm::eventFilter(QObject *watched, QEvent *event)
{
    auto *date = qobject_cast<QDateEdit *>(watched);
    if (date && (date == rq1 || date == rq2)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Either key empties the whole date, not one digit or section, and the event ends here
            // so that the box does not edit the date as well.
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                date->setDate(date->minimumDate());
                return true;
            }
        }
        // An emptied box clicked again starts from today, not from its blank lowest date (the click
        // only fills it: the box would otherwise take it as a step of the date).
        if (event->type() == QEvent::MouseButtonPress && dateCriterion(date).isNull()) {
            date->setDate(Clock::today());
            date->setFocus();
            return true;
        }
    }
    return TComparisonReportForm::eventFilter(watched, event);
}

// The one place that knows how an empty box is recognised. It answers a Null that still has the
// type QDate, which leaves that side of the payment range open, and a missing box counts as empty
// too.
QVariant TR_zjsmxfrm::dateCriterion(const QDateEdit *box)
{
    if (!box || box->date() == box->minimumDate())
        return QVariant(QMetaType::fromType<QDate>());
    return box->date();
}

// The eleven values stand in the order of taxDetailParameters, so the two lists have to change
// together. The list is built anew rather than taken from the frame, because the dates replace
// year and month and zbbh has no place in it. The codes are normalised before code1 and code2 are
// read.
QVariantList TR_zjsmxfrm::procedureArguments()
{
    normaliseCodes();
    return {criterion(jffs), criterion(cby),   dateCriterion(rq1), dateCriterion(rq2),
            criterion(code1), criterion(code2), criterion(qhbh),   criterion(cbch),
            criterion(sky),   criterion(yslb),  criterion(sbxh)};
}

// An open date side is passed on as empty text instead of a Null date. The entry 区号 carries the
// text of qhbh, which in this window is the chosen master-meter class.
QList<QPair<QString, QVariant>> TR_zjsmxfrm::criteriaVariables()
{
    auto dateText = [](const QDateEdit *d) {
        const QVariant v = dateCriterion(d);
        return v.isNull() ? QVariant(QString()) : v;
    };
    return {{u"起始日期"_s, dateText(rq1)},
            {u"终止日期"_s, dateText(rq2)},
            {u"区号"_s, qhbh->displayText()},
            {u"册号"_s, cbch->displayText()},
            {u"起始编号"_s, code1->text()},
            {u"终止编号"_s, code2->text()},
            {u"收款方式"_s, jffs->displayText()},
            {u"抄表员"_s, cby->displayText()},
            {u"收款员"_s, sky->displayText()},
            {u"用水性质"_s, yslb->displayText()},
            {u"水表口径"_s, sbxh->displayText()}};
}

} // namespace tapbill
