#include "core/forms/codetableform.h"

#include "core/forms/formparts_p.h"
#include "core/forms/sharedlistview_p.h"
#include "core/helpers/formhelpers.h"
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

    setEscapeCloses(true);
    m_sharedList = new formparts::SharedListView(main_dbf, this);

    QVBoxLayout *root = formparts::inPlaceLayout(this);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(4, 4, 4, 4);
    m_body->setSpacing(4);
    DBGridEh1 = formparts::grid(this, main_dbf);
    m_body->addWidget(DBGridEh1, 1);

    cxnew = formparts::boundEdit(this, u"cxnew"_s, main_dbf);
    cxedit = formparts::boundEdit(this, u"cxedit"_s, main_dbf);

    m_editorArea = formparts::editorArea(this, main_dbf, m_editors);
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
    bindSharedCommands(cmd_find, cmd_Filter, cmd_refresh, cmd_exit);
    connect(TBsel, &QToolButton::clicked, this, [this] { TBselClick(); });
    connect(DBGridEh1, &DataGrid::dblClick, this, [this] { DBGridEh1DblClick(); });

    resize(480, 400);
}

QLabel *Tbaseform_one::addEditorRow(const QString &labelName, const QString &caption, QWidget *editor)
{
    if (labelName.isEmpty() && caption.isEmpty()) {
        // Without a label (a check box carries its own text) the editor takes the label's cell too.
        if (editor)
            m_editors->placeWhole(editor);
        else
            m_editors->skip();
        return nullptr;
    }
    return m_editors->place(caption, editor, 1, labelName);
}

void Tbaseform_one::addEditorWidget(QWidget *widget)
{
    m_editors->addWide(widget);
}

void Tbaseform_one::setEditorColumns(int columns)
{
    m_editors->setColumns(columns);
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
        if (m_editors->layout()->indexOf(e) < 0 && e->parentWidget() == this && !e->isHidden())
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

void Tbaseform_one::UpdateToolbar()
{
    // Only control states change here; the data set is never appended to or posted.
    const DataSet::State state = main_dbf->state();
    if (state != DataSet::State::Edit && state != DataSet::State::Insert) {
        main_dbf->setAutoEdit(false);
        cxnew->setEnabled(true);
        cxedit->setEnabled(true);
        DBGridEh1->setEnabled(true);
        formparts::showBrowsing(formparts::inPlaceTools(this), CanNew, CanEdit, CanDelete, CanPrint,
                                formparts::hasNoRows(main_dbf->dataSet()));
        return;
    }
    DBGridEh1->setEnabled(false);
    formparts::showEditing(formparts::inPlaceTools(this));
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
            reportSaveFailure(ds->lastError());
            return;
        }
        EditMode = u"S"_s;
        UpdateToolbar();
        DBGridEh1->setFocus();
        return;
    }
    startRow(EditMode, SavedRecordNo, u"N"_s, [ds] { return ds->append(); }, [this, ds] { setNewRowValues(*ds); });
}

void Tbaseform_one::cmd_editClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    if (EditMode != u"N" && EditMode != u"M") {
        startRow(EditMode, SavedRecordNo, u"M"_s, [this] { return main_dbf->edit(); });
        return;
    }
    if (!formparts::cancelRow(this, ds, EditMode))
        return;
    UpdateToolbar();
    ds->setRecNo(SavedRecordNo);
    DBGridEh1->setFocus();
}

void Tbaseform_one::cmd_deleteClick()
{
    if (deleteCurrentRecord())
        UpdateToolbar();
}

void Tbaseform_one::cmd_findClick()
{
    // Find may narrow the rows as well (its filter tick).
    m_sharedList->beginNarrowing();
    Tbaseform::cmd_findClick();
    m_sharedList->endNarrowing();
    rowsNarrowed(); // again, on whichever list the window shows now
}

void Tbaseform_one::cmd_FilterClick()
{
    m_sharedList->beginNarrowing();
    Tbaseform::cmd_FilterClick();
    m_sharedList->endNarrowing();
    rowsNarrowed();
}

void Tbaseform_one::cmd_refreshClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    Tbaseform::cmd_refreshClick();
    if (ds->isActive())
        m_sharedList->viewReread();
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
