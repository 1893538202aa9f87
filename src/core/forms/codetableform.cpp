#include "core/forms/codetableform.h"

#include "core/forms/formparts_p.h"
#include "core/forms/sharedlistview_p.h"
#include "core/gridtools/finddialog.h"
#include "core/gridtools/filterdialog.h"
#include "core/helpers/formhelpers.h"
#include "core/settings/systemini.h"
#include "platform/data/datasource.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

Tbaseform_one::Tbaseform_one(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowTitle(u"基础表单"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    main_dbf = new DataSource(this);
    main_dbf->setObjectName(u"main_dbf"_s);
    m_sharedList = new formparts::SharedListView(main_dbf, this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    CoolBar1 = formparts::coolBar(this, &ToolBar2);
    ToolBar2->setButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar2->setButtonMinimumSize(QSize(43, 35));
    TBsel = formparts::toolButton(ToolBar2, u"TBsel"_s, u"选中"_s, ImgSelect);
    TBsel->setVisible(false);
    cmd_new = formparts::toolButton(ToolBar2, u"cmd_new"_s, u"新增&N"_s, ImgNew);
    cmd_edit = formparts::toolButton(ToolBar2, u"cmd_edit"_s, u"修改&E"_s, ImgEdit);
    cmd_delete = formparts::toolButton(ToolBar2, u"cmd_delete"_s, u"删除&D"_s, ImgDelete);
    cmd_printer = formparts::toolButton(ToolBar2, u"cmd_printer"_s, u"打印&P"_s, ImgPrint);
    cmd_printer->setPopupMode(QToolButton::MenuButtonPopup);
    cmd_find = formparts::toolButton(ToolBar2, u"cmd_find"_s, u"查找&F"_s, ImgFind);
    cmd_Filter = formparts::toolButton(ToolBar2, u"cmd_Filter"_s, u"过滤"_s, ImgFilter);
    cmd_refresh = formparts::toolButton(ToolBar2, u"cmd_refresh"_s, u"刷新"_s, ImgRefresh);
    cmd_exit = formparts::toolButton(ToolBar2, u"cmd_exit"_s, u"返回&X"_s, ImgReturn);
    root->addWidget(CoolBar1);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(4, 4, 4, 4);
    m_body->setSpacing(4);
    DBGridEh1 = formparts::grid(this, main_dbf);
    m_body->addWidget(DBGridEh1, 1);

    cxnew = new DbEdit(this);
    cxnew->setObjectName(u"cxnew"_s);
    cxnew->setDataSource(main_dbf);
    cxedit = new DbEdit(this);
    cxedit->setObjectName(u"cxedit"_s);
    cxedit->setDataSource(main_dbf);

    m_editorArea = new QWidget(this);
    m_editorGrid = new QGridLayout(m_editorArea);
    m_editorGrid->setContentsMargins(0, 0, 0, 0);
    m_editorGrid->setColumnStretch(1, 1);
    m_body->addWidget(m_editorArea);
    root->addLayout(m_body, 1);

    StatusBar1 = formparts::statusBar(this);
    root->addWidget(StatusBar1);

    // A change written through the window's own view inside a descendant's transaction reaches the
    // shared list once the handler is done.
    connect(cmd_new, &QToolButton::clicked, this, [this] {
        cmd_newClick();
        m_sharedList->catchUp();
    });
    connect(cmd_edit, &QToolButton::clicked, this, [this] {
        cmd_editClick();
        m_sharedList->catchUp();
    });
    connect(cmd_delete, &QToolButton::clicked, this, [this] {
        cmd_deleteClick();
        m_sharedList->catchUp();
    });
    connect(cmd_find, &QToolButton::clicked, this, [this] { cmd_findClick(); });
    connect(cmd_Filter, &QToolButton::clicked, this, [this] { cmd_FilterClick(); });
    connect(cmd_refresh, &QToolButton::clicked, this, [this] { cmd_refreshClick(); });
    connect(cmd_exit, &QToolButton::clicked, this, [this] { cmd_exitClick(); });
    connect(TBsel, &QToolButton::clicked, this, [this] { TBselClick(); });
    connect(DBGridEh1, &DataGrid::dblClick, this, [this] { DBGridEh1DblClick(); });
    connect(main_dbf, &DataSource::stateChanged, this, [this] { main_dbfStateChange(); });
    connect(main_dbf, &DataSource::dataChanged, this, [this] { main_dbfDataChange(); });
    connect(main_dbf, &DataSource::currentChanged, this, [this] { main_dbfDataChange(); });
    connect(main_dbf, &DataSource::reset, this, [this] { main_dbfDataChange(); });
    connect(main_dbf, &DataSource::dataSetChanged, this, [this] {
        main_dbfStateChange();
        main_dbfDataChange();
    });

    resize(480, 400);
}

QLabel *Tbaseform_one::addEditorRow(const QString &labelName, const QString &caption, QWidget *editor)
{
    const int row = m_nextEditorCell / m_editorColumns;
    const int column = 2 * (m_nextEditorCell % m_editorColumns);
    ++m_nextEditorCell;
    QLabel *label = nullptr;
    if (!labelName.isEmpty() || !caption.isEmpty()) {
        label = new QLabel(caption, m_editorArea);
        label->setObjectName(labelName);
        m_editorGrid->addWidget(label, row, column);
    }
    if (editor) {
        // Without a label (a check box carries its own text) the editor takes the label's cell too.
        if (label)
            m_editorGrid->addWidget(editor, row, column + 1);
        else
            m_editorGrid->addWidget(editor, row, column, 1, 2);
        if (label)
            label->setBuddy(editor);
    }
    return label;
}

void Tbaseform_one::addEditorWidget(QWidget *widget)
{
    // A whole row, below whatever row the flow has reached.
    const int row = (m_nextEditorCell + m_editorColumns - 1) / m_editorColumns;
    m_editorGrid->addWidget(widget, row, 0, 1, 2 * m_editorColumns);
    m_nextEditorCell = (row + 1) * m_editorColumns;
}

void Tbaseform_one::setEditorColumns(int columns)
{
    // Rows already begun stay as they are; the new width applies from the next row on.
    const int rowsUsed = (m_nextEditorCell + m_editorColumns - 1) / m_editorColumns;
    m_editorColumns = qMax(1, columns);
    m_nextEditorCell = rowsUsed * m_editorColumns;
    for (int c = 0; c < m_editorColumns; ++c)
        m_editorGrid->setColumnStretch(2 * c + 1, 1);
}

void Tbaseform_one::setRequiredFields(const QStringList &labelNames, const QStringList &editorNames)
{
    m_requiredLabels = labelNames;
    m_requiredEditors = editorNames;
}

void Tbaseform_one::placeUnplacedEditors()
{
    // A descendant that did not lay out the two editors still gets them, below the grid.
    for (DbEdit *e : {cxnew, cxedit})
        if (m_editorGrid->indexOf(e) < 0 && e->parentWidget() == this && !e->isHidden())
            addEditorRow(QString(), QString(), e);
}

void Tbaseform_one::FormCreate()
{
    Tbaseform::FormCreate();
    placeUnplacedEditors();
    LoadRights();
    if (DataSet *ds = main_dbf->dataSet())
        ReopenDataSet(ds); // stands on the first row
}

void Tbaseform_one::FormShow()
{
    Tbaseform::FormShow();
    TBsel->setVisible(tag() != 0);
    setTag(0);
    EditMode = u"R"_s;
    UpdateToolbar();
}

void Tbaseform_one::showEvent(QShowEvent *event)
{
    Tbaseform::showEvent(event);
    // A code table is a small dialog of fixed size (the size the descendant gave it).
    if (!m_sizeFixed && isWindow()) {
        m_sizeFixed = true;
        setFixedSize(size());
    }
}

void Tbaseform_one::LoadRights()
{
    CanNew = CanEdit = CanDelete = CanPrint = CanExport = false;
    const RightFlags flags = LookupRights(RightCode);
    if (!flags.found)
        return;
    CanNew = flags.insert;
    CanEdit = flags.edit;
    CanDelete = flags.del;
    CanPrint = flags.prn;
    CanExport = flags.out;
}

void Tbaseform_one::UpdateToolbar()
{
    // Only control states change here; the data set is never appended to or posted.
    const DataSet::State state = main_dbf->state();
    if (state != DataSet::State::Edit && state != DataSet::State::Insert) {
        cmd_new->setText(u"新增&N"_s);
        cmd_new->setImageIndex(ImgNew);
        cmd_edit->setText(u"修改&E"_s);
        cmd_edit->setImageIndex(ImgEdit);
        cmd_find->setEnabled(true);
        cmd_Filter->setEnabled(true);
        cmd_refresh->setEnabled(true);
        cmd_exit->setEnabled(true);
        main_dbf->setAutoEdit(false);
        cxnew->setEnabled(true);
        cxedit->setEnabled(true);
        DBGridEh1->setEnabled(true);
        cmd_new->setEnabled(CanNew);
        cmd_edit->setEnabled(CanEdit);
        cmd_delete->setEnabled(CanDelete);
        cmd_printer->setEnabled(CanPrint);
        if (formparts::hasNoRows(main_dbf->dataSet())) {
            cmd_edit->setEnabled(false);
            cmd_delete->setEnabled(false);
            cmd_printer->setEnabled(false);
        }
        return;
    }
    DBGridEh1->setEnabled(false);
    cmd_new->setEnabled(true);
    cmd_edit->setEnabled(true);
    cmd_new->setText(u"保存&S"_s);
    cmd_new->setImageIndex(ImgSave);
    cmd_edit->setText(u"取消&R"_s);
    cmd_edit->setImageIndex(ImgCancel);
    cmd_delete->setEnabled(false);
    cmd_refresh->setEnabled(false);
    cmd_find->setEnabled(false);
    cmd_Filter->setEnabled(false);
    cmd_printer->setEnabled(false);
    cmd_exit->setEnabled(false);
    if (state == DataSet::State::Edit) {
        cxnew->setEnabled(false); // the code of an existing row stays
        cxedit->setEnabled(true);
        cxedit->setFocus();
    } else {
        cxnew->setEnabled(true);
        cxedit->setEnabled(true);
        cxnew->setFocus();
    }
}

void Tbaseform_one::SwitchIme()
{
    // The workstation's input method (ImeName) is chosen by the desktop on Linux: nothing to switch.
    Q_UNUSED(ImeName);
}

void Tbaseform_one::cmd_newClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    if (cmd_new->imageIndex() == ImgSave && !m_requiredLabels.isEmpty()
        && !CheckRequiredFields(1, this, m_requiredLabels, m_requiredEditors))
        return;
    if (EditMode == u"N" && KeyExists(TableName, KeyFieldName, cxnew->text(), this))
        return; // stays in insert state with the typed row
    if (EditMode == u"N" || EditMode == u"M") {
        if (!ds->post()) {
            showInformation(this, u"存盘失败，请检查原因！"_s);
            return;
        }
        EditMode = u"S"_s;
        UpdateToolbar();
        DBGridEh1->setFocus();
        return;
    }
    const QString previousMode = EditMode;
    EditMode = u"N"_s;
    SavedRecordNo = ds->recNo();
    main_dbf->setAutoEdit(true);
    if (!ds->append()) {
        EditMode = previousMode;
        UpdateToolbar();
        if (!ds->lastError().isEmpty())
            ReportError(ds->lastError(), this);
        return;
    }
    setNewRowValues(*ds);
    UpdateToolbar();
    SwitchIme();
}

void Tbaseform_one::cmd_editClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    const QString previousMode = EditMode;
    if (EditMode != u"N" && EditMode != u"M") {
        SavedRecordNo = ds->recNo();
        EditMode = u"M"_s;
        main_dbf->setAutoEdit(true);
        if (!main_dbf->edit()) {
            // A refused edit (a rule of the data set, a read-only list) leaves the window browsing.
            EditMode = previousMode;
            UpdateToolbar();
            if (!ds->lastError().isEmpty())
                ReportError(ds->lastError(), this);
            return;
        }
        UpdateToolbar();
        SwitchIme();
        return;
    }
    EditMode = u"R"_s;
    if (!ds->cancel()) {
        EditMode = previousMode;
        ShowInfo(u"取消操作失败！"_s, this);
        return;
    }
    UpdateToolbar();
    ds->setRecNo(SavedRecordNo);
    DBGridEh1->setFocus();
}

void Tbaseform_one::cmd_deleteClick()
{
    if (!askYesNo(this, u"是否删除当前记录资料；确认吗?"_s))
        return;
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->deleteRecord())
        showInformation(this, u"删除失败，请检查原因！"_s);
    UpdateToolbar();
}

void Tbaseform_one::cmd_findClick()
{
    // Find may narrow the rows as well (its filter tick).
    m_sharedList->beginNarrowing();
    FindInGrid(DBGridEh1, FindText, FindColumn);
    m_sharedList->endNarrowing();
}

void Tbaseform_one::cmd_FilterClick()
{
    m_sharedList->beginNarrowing();
    FilterGrid(DBGridEh1);
    m_sharedList->endNarrowing();
}

void Tbaseform_one::cmd_refreshClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    const int recNo = ds->recNo();
    if (ds->isActive())
        ds->close();
    if (!ds->open()) {
        ReportError(ds->lastError(), this);
        return;
    }
    ds->setRecNo(recNo);
    m_sharedList->viewReread();
}

void Tbaseform_one::cmd_exitClick()
{
    close();
}

void Tbaseform_one::TBselClick()
{
    m_sharedList->placeSharedList();
    accept();
}

void Tbaseform_one::DBGridEh1DblClick()
{
    if (TBsel->isVisibleTo(this))
        TBselClick();
}

void Tbaseform_one::lastClick()
{
    if (DataSet *ds = main_dbf->dataSet())
        ds->last();
}

void Tbaseform_one::main_dbfDataChange()
{
    if (DataSet *ds = main_dbf->dataSet())
        StatusBar1->setPanelText(0, formparts::positionText(ds));
}

void Tbaseform_one::main_dbfStateChange()
{
    if (DataSet *ds = main_dbf->dataSet())
        StatusBar1->setPanelText(1, DataSetStateName(ds->state()));
}

void Tbaseform_one::FormKeyDown(QKeyEvent *event)
{
    Tbaseform::FormKeyDown(event);
    if (event->key() != Qt::Key_Escape)
        return;
    const DataSet *ds = main_dbf->dataSet();
    if (ds && ds->isEditing())
        return;
    event->accept();
    close();
}

QVariant PickFromCodeTable(const QString &className, const QString &fieldName)
{
    WindowRegistry &registry = WindowRegistry::instance();
    QPointer<QWidget> w = registry.ensure(className);
    auto *form = qobject_cast<Tbaseform_one *>(w.data());
    if (!form)
        return {};
    form->setTag(1);
    form->setWindowModality(Qt::ApplicationModal);
    const int result = form->exec();
    // A window that frees itself on close goes only when the event loop next runs, so the chosen
    // row can still be read here.
    if (result != QDialog::Accepted || !w)
        return {};
    const DataSet *ds = form->main_dbf->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    return ds->value(fieldName);
}

} // namespace tapbill
