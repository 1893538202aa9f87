/*
 * Looks a customer up by number or reading sequence, lets the operator set his tier scheme and
 * number of persons, and saves them after a calculation. Leaving one of the two number boxes loads
 * the row into m_customer, and a change of scheme reloads m_steps. cmd_calcClick() rewrites the
 * shown steps for the household, fills in the year's average and switches the save button on; a
 * later change of scheme or persons switches it off again. A save, or a lookup that finds nobody,
 * empties the window. Printing the survey form is separate and may afterwards mark the customer in
 * the database.
 */
#include "customers/tiers/tierregistration.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/reading_sequence.h"
#include "customers/archive/archive_service.h"
#include "customers/services/customer_lists.h"
#include "customers/tiers/tier_service.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kNoCustomer = u"此编号用户资料不存在！"_s;
// A number no customer has: the window then shows nobody.
const QString kNobody = u"A----"_s;

// A whole number of the archive or of a step as the data set holds it (null: 0).
qint64 wholeOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::llround(v.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        // Text that is not a plain integer is rounded through Money, so "12.5" gives 13.
        return ok ? n : Money::fromVariant(v).rounded(0).raw() / Money::Scale;
    }
    default:
        break;
    }
    // Money is a registered type without a built-in type id, so it cannot be a case of the switch
    // and is recognised here by its meta type.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().rounded(0).raw() / Money::Scale;
    return v.toLongLong();
}

// Calls `left` when the operator leaves `box` (not when another window merely takes the focus).
class LeaveWatcher : public QObject
{
public:
    LeaveWatcher(QWidget *box, std::function<void()> left)
        : QObject(box)
        , m_left(std::move(left))
    {
        // The watcher is a child of the box and goes with it at the latest; the window deletes it
        // earlier, because the callback uses the window.
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box that loses the focus while its window is hidden has not been left by the operator.
        // Switching to another window or opening a popup such as the context menu is filtered out
        // by the focus reason.
        if (event->type() == QEvent::FocusOut && static_cast<QWidget *>(watched)->window()->isVisible()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_left();
        }
        // The event is passed on, since the box still has to handle its own loss of focus.
        return false;
    }

private:
    std::function<void()> m_left;
};

} // namespace

Tjttcbfrm::Tjttcbfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"阶梯计费用户资料登记"_s);
    CustomerLists &lists = customerLists();

    // The window opens its own data set on one customer and leaves the shared jmda list of the
    // data module, with whatever statement it holds, untouched.
    m_customer = new DataSet(u"select * from jmda where code=:code"_s, this);
    m_customer->setObjectName(u"jmda"_s);
    // Only the loaded customer is edited here: typing with nobody loaded must not start a new customer.
    m_customer->setBeforeInsert([](DataSet &) { return false; });
    main_dbf->setDataSet(m_customer);

    m_steps = new DataSet(u"select * from jtbhs where bh=:bh order by jb"_s, this);
    m_steps->setObjectName(u"jtbhs"_s);
    // The household's bounds are shown in this copy only: its changes are never sent.
    m_steps->setBatchMode(true);
    m_stepsSource = new DataSource(m_steps, this);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(10, 10, 10, 8);
    root->setSpacing(6);
    auto *area = new QWidget(this);
    FormBuilder b(area, main_dbf, 2);
    b.setLabelPrefix(u"lbl_"_s);
    // This box and the next are plain line edits holding what the operator looks for; codeExit()
    // and zbxhExit() read them and write the padded number back.
    code = b.add<QLineEdit>(u"code"_s, u"用户编号"_s);
    zbxh = b.add<QLineEdit>(u"zbxh"_s, u"抄表序号"_s);
    zbxh->setMaxLength(10);
    hm = b.add<DbEdit>(u"hm"_s, u"用户名称"_s, 2);
    dz = b.add<DbEdit>(u"dz"_s, u"用户地址"_s, 2);
    jtbh = b.lookup(u"jtbh"_s, u"阶梯计费方式"_s, lists.jtlb, u"bh"_s, u"name"_s);
    // Shows the same field as the look-up above, jtbh, as the bare scheme number; the look-up
    // shows the scheme's name.
    bh = b.bind<DbEdit>(u"bh"_s, u"jtbh"_s, u"阶梯编号"_s);
    jtysrl = b.add<DbNumberEdit>(u"jtysrl"_s, u"核定人数"_s);
    pjysl = b.add<QLineEdit>(u"pjysl"_s, u"月均用水量"_s);
    cyear = b.add<QSpinBox>(u"cyear"_s, u"用水量年份"_s);
    cyear->setRange(1999, 2050);
    dbcs = b.make<QSpinBox>(u"dbcs"_s);
    dbcs->setRange(1, 100);
    dbcs->setValue(75);
    b.place(u"参数"_s, b.cell({dbcs, b.label(u"%"_s, u"lbl_dbcs_unit"_s)}, -1));
    for (DbEdit *shown : {hm, dz, bh})
        shown->setForcedReadOnly(true);
    pjysl->setReadOnly(true);
    pjysl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    root->addWidget(area);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataSource(m_stepsSource);
    DBGridEh1->setRowSelect(true);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSortOnTitleClick(false);
    GridColumn bl(u"bl"_s, u"参数"_s, 70);
    bl.displayFormat = u"0.000"_s;
    DBGridEh1->setColumns({GridColumn(u"name"_s, u"名称"_s, 110), GridColumn(u"st"_s, u"起始数量"_s, 110),
                           GridColumn(u"ed"_s, u"终止数量"_s, 120), bl});
    DBGridEh1->setMinimumHeight(110);
    root->addWidget(DBGridEh1, 1);

    lbl_check = new QLabel(u"请核对用户人数"_s, this);
    lbl_check->setObjectName(u"lbl_check"_s);
    lbl_check->setStyleSheet(u"color: red; font-weight: bold;"_s);
    lbl_check->setVisible(false);
    const auto button = [this](const QString &name, const QString &caption) {
        auto *p = new QPushButton(caption, this);
        p->setObjectName(name);
        return p;
    };
    cmd_calc = button(u"cmd_calc"_s, u"计算"_s);
    cmd_save = button(u"cmd_save"_s, u"存盘"_s);
    cmd_print = button(u"cmd_print"_s, u"打印登记表"_s);
    cmd_exit = button(u"cmd_exit"_s, u"返回(&X)"_s);
    cmd_save->setEnabled(false);
    addCommandRow({cmd_calc, cmd_save, cmd_print, cmd_exit})->insertWidget(0, lbl_check);

    // Leaving a number box looks the customer up. Watched by an object of its own: the window itself
    // sees every event of the application once more through its key preview.
    m_codeWatcher = new LeaveWatcher(code, [this] { codeExit(); });
    m_zbxhWatcher = new LeaveWatcher(zbxh, [this] { zbxhExit(); });
    connect(cmd_calc, &QPushButton::clicked, this, [this] { cmd_calcClick(); });
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(cmd_print, &QPushButton::clicked, this, [this] { cmd_printClick(); });
    bindClose(cmd_exit);

    // A save always follows a calculation for the values shown.
    m_schemeLink = new FieldLink(main_dbf, u"jtbh"_s, this);
    m_personsLink = new FieldLink(main_dbf, u"jtysrl"_s, this);
    // A new scheme needs other steps, so they are reloaded with their stored bounds. A change of
    // persons only blocks the save: the grid keeps the bounds of the last calculation until the
    // next one.
    connect(m_schemeLink, &FieldLink::changed, this, [this] {
        schemeOrPersonsChanged();
        loadSteps();
    });
    connect(m_personsLink, &FieldLink::changed, this, [this] { schemeOrPersonsChanged(); });
    // The average box is read-only, so this fires when the program fills or clears it. That is how
    // clearing it in loadCustomer() also blocks the save for the newly loaded customer.
    connect(pjysl, &QLineEdit::textChanged, this, [this] { schemeOrPersonsChanged(); });

    resize(560, 470);
}

Tjttcbfrm::~Tjttcbfrm()
{
    // The boxes lose the focus as the window is torn down: that is no lookup.
    delete m_codeWatcher;
    delete m_zbxhWatcher;
}

void Tjttcbfrm::FormCreate()
{
    RightCode = u"B160"_s;
    ToolWindow::FormCreate();
    Tdataform &dm = dataform();
    if (const int codelen = dm.syscscodelen(); codelen > 0)
        code->setMaxLength(codelen);
    // The scheme list is read afresh because cmd_calcClick() takes rs and sl from it and not from
    // the database.
    ReopenDataSet(customerLists().jtlb);
    code->clear();
    zbxh->clear();
    cyear->setValue(Clock::today().year());
    showNoCustomer();
}

void Tjttcbfrm::FormShow()
{
    ToolWindow::FormShow();
    code->setFocus();
}

bool Tjttcbfrm::customerLoaded() const
{
    // After showNoCustomer() the data set is open but has no row, so being active is not enough.
    return m_customer->isActive() && !m_customer->isEmpty();
}

// False stands for two cases: the query failed, which is reported here, or nobody has the number,
// which the caller has to tell the operator. The steps are not loaded here.
bool Tjttcbfrm::loadCustomer(const QString &number)
{
    m_customer->close();
    m_customer->setParam(u"code"_s, number);
    if (!m_customer->open()) {
        ReportError(m_customer->lastError(), this);
        return false;
    }
    // The warning and the average belong to the customer shown before.
    lbl_check->setVisible(false);
    pjysl->clear();
    return !m_customer->isEmpty();
}

void Tjttcbfrm::showNoCustomer()
{
    loadCustomer(kNobody);
    loadSteps();
}

void Tjttcbfrm::loadSteps()
{
    const QString scheme = customerLoaded() ? m_customer->value(u"jtbh"_s).toString().trimmed() : QString();
    // Reopening drops the household bounds that an earlier calculation posted into this copy.
    // Otherwise a second calculation would scale bounds already scaled, turning 40 into 50 and
    // then into 60 where 10 is added.
    m_steps->close();
    m_steps->setParam(u"bh"_s, scheme);
    if (!m_steps->open())
        ReportError(m_steps->lastError(), this);
}

void Tjttcbfrm::schemeOrPersonsChanged()
{
    // cmd_calcClick() switches the button on again.
    cmd_save->setEnabled(false);
}

void Tjttcbfrm::codeExit()
{
    const QString typed = code->text().trimmed();
    if (typed.isEmpty())
        return;
    lbl_check->setVisible(false);
    Tdataform &dm = dataform();
    // The typed number is brought to the stored form first, because both the comparison with the
    // loaded customer and the query need the full code.
    const QString number = CodeZeroPad(typed, dm.syscscodelen(), dm.syscsLauto());
    code->setText(number);
    // Passing through the box of the customer on screen reads him again only to lose what was chosen.
    if (customerLoaded() && m_customer->value(u"code"_s).toString().trimmed() == number)
        return;
    if (loadCustomer(number)) {
        // The sequence box follows the loaded row, so passing through it next finds its customer
        // already on screen and does no second lookup.
        zbxh->setText(m_customer->value(u"zbxh"_s).toString().trimmed());
        return;
    }
    // Nobody stays on screen under a number that is not his.
    zbxh->clear();
    showNoCustomer();
    ShowInfo(kNoCustomer, this);
    code->setFocus();
}

void Tjttcbfrm::zbxhExit()
{
    const QString typed = zbxh->text().trimmed();
    if (typed.isEmpty())
        return;
    const QString sequence = SequenceZeroPad(typed);
    zbxh->setText(sequence);
    if (customerLoaded() && m_customer->value(u"zbxh"_s).toString().trimmed() == sequence)
        return;
    Database *db = m_customer->database();
    QSqlQuery q;
    // Should several customers share a sequence, the ordering makes the choice repeatable: the
    // lowest code is taken.
    if (!db || !db->exec(u"SELECT code FROM jmda WHERE zbxh = :zbxh ORDER BY code"_s, {{u"zbxh"_s, sequence}}, &q)) {
        ReportError(db ? db->error().text : u"数据库没有连接。"_s, this);
        return;
    }
    if (q.next()) {
        const QString number = q.value(0).toString();
        // The result is released before loadCustomer() runs its own query; number already holds a
        // copy of the code.
        q.finish();
        code->setText(number);
        // If the row cannot be loaded after all, control falls through to the same handling as for
        // an unknown sequence.
        if (loadCustomer(number))
            return;
    }
    code->clear();
    showNoCustomer();
    ShowInfo(kNoCustomer, this);
    code->setFocus();
}

void Tjttcbfrm::cmd_calcClick()
{
    if (!customerLoaded())
        return;
    // Takes over a number of persons still being typed, so that the calculation below reads it
    // from the data set.
    jtysrl->commit();
    const QString scheme = m_customer->value(u"jtbh"_s).toString().trimmed();
    if (scheme.isEmpty())
        return;
    // The steps as stored, then as they apply to this household (shown only).
    loadSteps();
    const DataSet *schemes = customerLists().jtlb;
    // When the scheme is not in the list, the steps stay as stored and the calculation still goes
    // on to the average.
    if (const int row = schemes->findRow(u"bh"_s, {scheme}); row >= 0 && m_steps->isActive()) {
        const qint64 rs = wholeOf(schemes->valueAt(row, u"rs"_s));
        const qint64 sl = wholeOf(schemes->valueAt(row, u"sl"_s));
        const qint64 persons = wholeOf(m_customer->value(u"jtysrl"_s));
        m_steps->disableControls();
        // Record numbers start at 1, whereas the rows passed to valueAt() start at 0. Moving
        // through the records is needed because edit() and setValue() work on the current one, and
        // the controls are disabled so that the grid does not follow.
        for (int r = 1; r <= m_steps->recordCount(); ++r) {
            m_steps->setRecNo(r);
            const TierBounds stored{wholeOf(m_steps->value(u"st"_s)), wholeOf(m_steps->value(u"ed"_s))};
            const TierBounds shown = householdBounds(stored, rs, sl, persons);
            if (shown == stored)
                continue;
            m_steps->edit();
            m_steps->setValue(u"st"_s, shown.st);
            m_steps->setValue(u"ed"_s, shown.ed);
            m_steps->post();
        }
        m_steps->enableControls();
    }
    ConsumptionAverage average;
    QString error;
    Database *db = m_customer->database();
    if (!db || !readConsumptionAverage(*db, m_customer->value(u"code"_s).toString(), cyear->value(), &average, &error)) {
        ReportError(db ? error : u"数据库没有连接。"_s, this);
        return;
    }
    // Setting the text fires textChanged, which blocks the save, so the button must be enabled
    // after this line and not before it.
    pjysl->setText(average.value().toString(2));
    m_steps->first();
    lbl_check->setVisible(false);
    cmd_save->setEnabled(true);
    std::optional<qint64> firstUpper;
    // The steps are ordered by level, so row 0 is the first step, and its upper bound has already
    // been adjusted to the household. Without steps the value stays empty and no warning is given.
    if (m_steps->isActive() && !m_steps->isEmpty())
        firstUpper = wholeOf(m_steps->valueAt(0, u"ed"_s));
    if (personsNeedChecking(average, firstUpper, dbcs->value())) {
        // The warning only moves the focus to the persons box. The save stays enabled, so the
        // operator may confirm the number as it is.
        lbl_check->setVisible(true);
        jtysrl->setFocus();
    } else {
        cmd_save->setFocus();
    }
}

void Tjttcbfrm::cmd_saveClick()
{
    if (code->text().trimmed().isEmpty() || !customerLoaded())
        return;
    // Persons typed and not yet taken count as a change: the calculation was for other values.
    jtysrl->commit();
    // If the commit above changed the persons, the field link has just disabled the button. The
    // click then ends here, and the operator has to calculate again.
    if (!cmd_save->isEnabled())
        return;
    if (m_customer->value(u"jtbh"_s).toString().trimmed().isEmpty()) {
        ShowInfo(u"请输入阶梯计费方式！"_s, this);
        jtbh->setFocus();
        return;
    }
    if (wholeOf(m_customer->value(u"jtysrl"_s)) <= 0) {
        ShowInfo(u"请输入核定人数！"_s, this);
        jtysrl->setFocus();
        return;
    }
    // Only the scheme and the persons were changed here, and only they are written.
    if (!m_customer->post()) {
        reportSaveFailure(m_customer->lastError());
        return;
    }
    // With both boxes empty, leaving them does nothing until a new number is typed.
    code->clear();
    zbxh->clear();
    showNoCustomer();
    code->setFocus();
}

bool Tjttcbfrm::prepareReport()
{
    // False comes without a message when nobody is loaded; a template that does not load shows the
    // report's error.
    if (code->text().trimmed().isEmpty() || !customerLoaded())
        return false;
    ReportVariables &vars = report().variables();
    vars.setText(u"用户编号"_s, m_customer->value(u"code"_s).toString());
    vars.setText(u"抄表序号"_s, m_customer->value(u"zbxh"_s).toString());
    vars.setText(u"用户名称"_s, m_customer->value(u"hm"_s).toString());
    vars.setText(u"用户地址"_s, m_customer->value(u"dz"_s).toString());
    if (!report().loadTemplate(u"jtdcb.apt"_s)) {
        showError(this, report().errorString());
        return false;
    }
    return true;
}

void Tjttcbfrm::cmd_printClick()
{
    if (code->text().trimmed().isEmpty() || !customerLoaded())
        return;
    if (!askYesNo(this, u"是否打印用户资料调查表吗？"_s))
        return;
    // A form that did not print has not been handed out: the customer is not marked.
    if (!outputReport(ReportOutput::Print))
        return;
    Tdataform &dm = dataform();
    // Only the presence of the two parameters counts, whatever their values are.
    if (!surveyMarksCustomer(dm.syscs1Parameter(u"QVC"_s).has_value(), dm.syscs1Parameter(u"DUZ"_s).has_value()))
        return;
    const QString number = m_customer->value(u"code"_s).toString();
    Database *db = m_customer->database();
    QString error;
    // The form is already printed at this point, so a failure is only reported. The mark is
    // written straight to the table and the loaded row is not read again.
    if (!db || !markSurveyPrinted(*db, number, &error))
        ReportError(db ? error : u"数据库没有连接。"_s, this);
}

} // namespace tapbill
