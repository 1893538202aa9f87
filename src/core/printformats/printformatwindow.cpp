/*
 * Maintains the list of print formats and opens the report designer on the template named by the
 * current row. The base form handles browsing and saving, driven by the table, key and list set in
 * FormCreate(); UpdateToolbar() opens the way to the designer while a row is being edited.
 * cmd_modifyClick() then loads the template, adds sample variables for the row's code and starts
 * the designer. The operator's name comes from a function shared by all these windows, set at
 * registration.
 */
#include "core/printformats/printformatwindow.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "core/reportfuncs/printformats.h"
#include "core/windows/windowregistry.h"
#include "platform/data/clock.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// Created on first use, so registration can set it without depending on the order in which static
// objects are initialised.
std::function<QString()> &operatorNameSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

Tdjgsfrm::Tdjgsfrm(DataSet *list, QWidget *parent)
    : Tbaseform_one(parent)
    , m_list(list)
{
    setWindowTitle(u"打印格式设置"_s);
    if (!m_list) {
        // m_ownList owns the data set; m_list is the plain pointer used everywhere, whether the
        // list is owned or passed in.
        m_ownList = std::make_unique<DataSet>(u"select * from pjgs order by bh"_s);
        m_list = m_ownList.get();
    }

    DBGridEh1->addColumn(u"bh"_s, u"编号"_s, 60);
    DBGridEh1->addColumn(u"name"_s, u"名称"_s, 220);
    cxnew->setDataField(u"bh"_s);
    cxedit->setDataField(u"name"_s);
    DBMemo1 = new DbMemo(this);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    DBMemo1->setDataSource(main_dbf);
    DBMemo1->setDataField(u"bz"_s);
    DBMemo1->setFixedHeight(54);
    addEditorRow(u"Label1"_s, u"项目编号："_s, cxnew);
    addEditorRow(u"Label2"_s, u"项目名称："_s, cxedit);
    addEditorRow(u"Label3"_s, u"说明："_s, DBMemo1);

    cmd_modify = new QPushButton(u"修改格式"_s, this);
    cmd_modify->setObjectName(u"cmd_modify"_s);
    cmd_modify->setAutoDefault(false);
    cmd_modify->setEnabled(false);
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addStretch(1);
    rowLayout->addWidget(cmd_modify);
    addEditorWidget(row);
    connect(cmd_modify, &QPushButton::clicked, this, [this] { cmd_modifyClick(); });

    resize(420, 420);
}

// Defined here because the header only forward-declares DataSet, and std::unique_ptr needs the
// complete type to delete it.
Tdjgsfrm::~Tdjgsfrm() = default;

void Tdjgsfrm::setOperatorNameSource(std::function<QString()> source)
{
    operatorNameSource() = std::move(source);
}

void Tdjgsfrm::FormCreate()
{
    RightCode = u"A080"_s;
    TableName = u"pjgs"_s;
    KeyFieldName = u"bh"_s;
    main_dbf->setDataSet(m_list);
    Tbaseform_one::FormCreate();
}

void Tdjgsfrm::UpdateToolbar()
{
    Tbaseform_one::UpdateToolbar();
    // The designer is reached through 修改 (or 新增): a layout is changed only on a row being edited.
    const DataSet::State state = main_dbf->state();
    cmd_modify->setEnabled(state == DataSet::State::Edit || state == DataSet::State::Insert);
}

void Tdjgsfrm::cmd_newClick()
{
    // The button doubles as new and save, told apart by its icon. The code is required only when
    // saving; starting a new row must pass unchecked.
    if (cmd_new->imageIndex() == ImgSave && !CheckRequiredFields(1, this, {u"Label1"_s}, {u"cxnew"_s}))
        return;
    Tbaseform_one::cmd_newClick();
}

void Tdjgsfrm::cmd_modifyClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive())
        return;
    // The template is loaded again on each click, from the file name in the current row, so the
    // designer does not carry on with the previous row's layout.
    const QString file = ds->value(u"report"_s).toString().trimmed();
    if (file.isEmpty() || !m_report.loadTemplate(file)) {
        ReportError(file.isEmpty() ? u"报表格式文件不存在：%1"_s.arg(QDir::toNativeSeparators(Report::templatePath(file)))
                                   : m_report.errorString(),
                    this);
        return;
    }
    // Calling an empty std::function throws, so it is tested first; without a source the name is
    // empty.
    const QString operatorName = operatorNameSource() ? operatorNameSource()() : QString();
    m_report.variables().merge(printFormatSamples(ds->value(u"bh"_s).toString(), operatorName, Clock::today()));
    if (!m_report.design(this))
        ReportError(m_report.errorString(), this);
}

void registerPrintFormatWindow(std::function<QString()> operatorName)
{
    // The name source is stored before the window is registered. The data module is looked up each
    // time the factory runs, not at registration.
    Tdjgsfrm::setOperatorNameSource(std::move(operatorName));
    // The shared list when the data module stands (the running program), its own list otherwise.
    WindowRegistry::instance().add(u"Tdjgsfrm"_s, [] {
        Tdataform *module = dataformInstance();
        return new Tdjgsfrm(module ? module->pjgs : nullptr);
    });
}

} // namespace tapbill
