/*
 * Shows the corrections made to bills, with readings, volume and total before and after, narrowed
 * by correction date range, customer numbers and name. The constructor builds the criteria box and
 * the grid; FormCreate attaches the data set and runs a first search, and the button repeats it
 * through getdaClick. A search reads the boxes through the criteria panel, copies them into a
 * CorrectionLogSearch and loads `sfgz` with the statement made for the connection's dialect. The
 * list is for reading only, so the rights and the toolbar both drop the edit commands.
 */
#include "charging/registers/correctionlog.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/criteriapanel.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/busyopen.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

Tsfxgfrm::Tsfxgfrm(QWidget *parent)
    : Tbaseform_one1(parent)
{
    setWindowTitle(u"水费修改记录查询"_s);
    setProperty("tapbillMaximized", true);
    sfgz = new DataSet(this);
    sfgz->setObjectName(u"sfgz"_s);
    sfgz->setReadOnly(true);

    auto *criteriaPanel = new QGroupBox(u"查询范围"_s, this);
    criteriaPanel->setObjectName(u"Panel_criteria"_s);
    FormBuilder criteriaBuilder(criteriaPanel);
    std::vector<FormBuilder> panels = criteriaBuilder.beside({0, 1});
    FormBuilder basic = std::move(panels[0]);
    basic.setColumns(2);
    m_criteria = new CriteriaPanel(this);
    const CriteriaPanel::Dates dates = m_criteria->datePairs(basic, {}, {}, u"日期：从"_s);
    rq1 = dates.from;
    rq2 = dates.to;
    const CriteriaPanel::Range codes = m_criteria->codePairs(basic, u"用户编号:从"_s);
    code1 = codes.from;
    code2 = codes.to;
    hm = m_criteria->text(basic, u"hm"_s, u"户名"_s, 2);
    FormBuilder actions = std::move(panels[1]);
    actions.addStretch();
    getda = actions.make<QPushButton>(u"getda"_s);
    getda->setText(u" 查找数据"_s);
    // The icon is borrowed from the base form's find command, which exists by now because the base
    // constructor has already run.
    getda->setIcon(cmd_find->icon());
    actions.addWide(getda);
    bodyLayout()->insertWidget(1, criteriaPanel);

    GridColumns columns;
    columns.add(u"code"_s, u"用户编号"_s, 80);
    columns.add(u"hm"_s, u"户名"_s, 120);
    columns.add(u"cbrq"_s, u"抄表日期"_s, 84, u"yyyy-mm-dd"_s);
    // The `o_` fields hold the values before the correction and the `n_` fields those after it;
    // the part of the title before the bar names the side.
    columns.add(u"o_syxzds"_s, u"修改前|上月行度"_s, 64);
    columns.add(u"o_byxzds"_s, u"修改前|本月行度"_s, 64);
    columns.add(u"o_sysl"_s, u"修改前|实用水量"_s, 64);
    columns.add(u"o_zje"_s, u"修改前|总金额"_s, 72, u"0.00"_s);
    columns.add(u"n_syxzds"_s, u"修改后|上月行度"_s, 64);
    columns.add(u"n_byxzds"_s, u"修改后|本月行度"_s, 64);
    columns.add(u"n_sysl"_s, u"修改后|实用水量"_s, 64);
    columns.add(u"n_zje"_s, u"修改后|总金额"_s, 72, u"0.00"_s);
    columns.add(u"rq"_s, u"修改日期"_s, 130, u"yyyy-mm-dd"_s);
    columns.add(u"xm"_s, u"经办人"_s, 72);
    DBGridEh1->setColumns(columns);
    DBGridEh1->setFrozenColumns(1);
    DBGridEh1->setPopupMenu(nullptr);

    connect(getda, &QPushButton::clicked, this, [this] { getdaClick(); });
    resize(1100, 680);
}

void Tsfxgfrm::FormCreate()
{
    RightCode = u"B060"_s;
    // The grid's source is detached while the base start-up runs and gets `sfgz` only afterwards,
    // so that start-up works without a data set.
    main_dbf->setDataSet(nullptr);
    Tbaseform_one1::FormCreate();
    main_dbf->setDataSet(sfgz);
    m_criteria->open();
    // Must come before the search below, which reads this box: opened on 31 March, the window
    // starts from 1 March.
    rq1->setDate(Clock::today().addDays(-30));
    getdaClick();
}

void Tsfxgfrm::LoadRights()
{
    // The base loads the rights first; clearing the flags afterwards overrides whatever it
    // granted.
    Tbaseform_one1::LoadRights();
    CanNew = false;
    CanEdit = false;
    CanDelete = false;
}

void Tsfxgfrm::UpdateToolbar()
{
    Tbaseform_one1::UpdateToolbar();
    hideEditCommands();
}

void Tsfxgfrm::getdaClick()
{
    Tdataform &dm = dataform();
    // Filling comes before the copy below, so an empty end number takes the completed start number
    // and the search covers one customer. With both boxes empty, both stay empty.
    m_criteria->fill();
    // The boxes show the range searched.
    if (code2->text().isEmpty())
        code2->setText(code1->text());
    // Without a connection the list keeps its previous rows, though the number boxes may already
    // have changed.
    Database *db = dm.ADOConnection1();
    if (!db)
        return;
    const SearchCriteria c = m_criteria->value();
    CorrectionLogSearch s;
    // A date absent from the criteria is handed on as a null QDate.
    s.rq1 = c.date1.value_or(QDate());
    s.rq2 = c.date2.value_or(QDate());
    s.code1 = c.code1;
    s.code2 = c.code2;
    s.hm = c.text(u"hm"_s);
    const UnpaidStatement st = correctionLogStatement(s, db->dialect());
    SearchWithBusyWindow(sfgz, st.sql, st.params, u"数据读取失败，请检查原因！"_s, this);
    UpdateToolbar();
}

} // namespace tapbill
