/*
 * Builds a dialog around one row of the data set behind main_dbf and drives it between browsing
 * and editing. The buttons call the virtual cmd_ handlers, which start, post, cancel or leave a
 * row; UpdateToolbar then derives the buttons from the data set's state, not from EditMode.
 * EditMode and SavedRecordNo carry what a later step needs: which kind of row follows a save, and
 * which row Cancel goes back to. A descendant places its editors and binds main_dbf before the
 * inherited FormCreate, which reads the state the data set is already in.
 */
#include "core/forms/editform.h"

#include "core/forms/formparts_p.h"
#include "core/helpers/formhelpers.h"
#include "core/windows/windowregistry.h"
#include "platform/data/datasource.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {
QPushButton *pushButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QToolButton *navButton(QWidget *parent, const QString &name, Qt::ArrowType arrow)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setAutoRaise(true);
    // Without focus of its own, a clicked arrow leaves the keyboard focus in the editor that had
    // it.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(QSize(25, 25));
    return b;
}
} // namespace

Tbaseform_one2::Tbaseform_one2(QWidget *parent)
    : Tbaseform(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    setEscapeCloses(true);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(8, 8, 8, 6);
    m_root->setSpacing(6);

    // Both boxes start as direct children of the dialog. placeUnplacedEditors relies on that
    // parent to recognise a box that no descendant has laid out.
    new_ = formparts::boundEdit(this, u"new"_s, main_dbf);
    edit = formparts::boundEdit(this, u"edit"_s, main_dbf);

    // Has to come before any use of editors() or editorLayout(), which dereference m_editors
    // without a check.
    m_editorArea = formparts::editorArea(this, main_dbf, m_editors);
    m_root->addWidget(m_editorArea, 1);

    GroupBox1 = new QFrame(this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    GroupBox1->setFrameShape(QFrame::HLine);
    GroupBox1->setFrameShadow(QFrame::Sunken);
    m_root->addWidget(GroupBox1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    cmd_prior = navButton(Panel1, u"cmd_prior"_s, Qt::LeftArrow);
    cmd_next = navButton(Panel1, u"cmd_next"_s, Qt::RightArrow);
    chk_cont = new QCheckBox(u"保存后继续"_s, Panel1);
    chk_cont->setObjectName(u"chk_cont"_s);
    chk_cont->setToolTip(u"保存后继续"_s);
    chk_cont->setVisible(false);
    cmd_new = pushButton(Panel1, u"cmd_new"_s, u"新增(&N)"_s);
    cmd_save = pushButton(Panel1, u"cmd_save"_s, u"保存(&S)"_s);
    cmd_edit = pushButton(Panel1, u"cmd_edit"_s, u"修改(&E)"_s);
    cmd_undo = pushButton(Panel1, u"cmd_undo"_s, u"取消(&U)"_s);
    cmd_exit = pushButton(Panel1, u"cmd_exit"_s, u"返回(&X)"_s);
    // Save and Cancel stand where New and Edit stand: one pair shows at a time.
    for (QPushButton *hidden : {cmd_save, cmd_undo}) {
        hidden->setEnabled(false);
        hidden->setVisible(false);
    }
    buttons->addWidget(cmd_prior);
    buttons->addWidget(cmd_next);
    buttons->addSpacing(8);
    buttons->addWidget(chk_cont);
    buttons->addStretch(1);
    buttons->addWidget(cmd_new);
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_edit);
    buttons->addWidget(cmd_undo);
    buttons->addWidget(cmd_exit);
    m_root->addWidget(Panel1);

    // Each click goes through the virtual handler, so a descendant's override runs without a
    // connection of its own; connecting the button again would run the handler twice.
    connect(cmd_prior, &QToolButton::clicked, this, [this] { cmd_priorClick(); });
    connect(cmd_next, &QToolButton::clicked, this, [this] { cmd_nextClick(); });
    connect(cmd_new, &QPushButton::clicked, this, [this] { cmd_newClick(); });
    connect(cmd_edit, &QPushButton::clicked, this, [this] { cmd_editClick(); });
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    connect(cmd_undo, &QPushButton::clicked, this, [this] { cmd_undoClick(); });
    bindSharedCommands(nullptr, nullptr, nullptr, cmd_exit);

    resize(420, 260);
}

Tbaseform_one2::~Tbaseform_one2()
{
    // Done here because the child editors still exist at this point; QWidget's destructor deletes
    // them later.
    discardUnsavedRow();
}

void Tbaseform_one2::discardUnsavedRow()
{
    // A row still being edited when the dialog goes is dropped. The editors are unbound first, so
    // that none of them writes its text back (and starts editing again) while the window is torn down.
    DataSet *ds = main_dbf->dataSet();
    // The pointer was fetched above because main_dbf no longer leads to the data set after this
    // line, and the cancel below still needs it.
    main_dbf->setDataSet(nullptr);
    if (ds && ds->isEditing())
        ds->cancel();
}

QLabel *Tbaseform_one2::addEditorRow(const QString &labelName, const QString &caption, QWidget *editor)
{
    // Starts a fresh row even when the current one has free columns, so the pair never joins a row
    // begun through editors().
    m_editors->nextRow();
    return m_editors->place(caption, editor, 1, labelName);
}

void Tbaseform_one2::addEditorWidget(QWidget *widget)
{
    m_editors->addWide(widget);
}

// Gives new_ and edit a row without caption when the descendant left them alone. A box in the
// grid, moved into another parent such as a group box, or explicitly hidden is skipped. isHidden()
// is asked because isVisible() is false for every child until the dialog is shown.
void Tbaseform_one2::placeUnplacedEditors()
{
    for (DbEdit *e : {new_, edit})
        if (m_editors->layout()->indexOf(e) < 0 && e->parentWidget() == this && !e->isHidden())
            m_editors->nextRow().place(QString(), e);
}

void Tbaseform_one2::FormCreate()
{
    Tbaseform::FormCreate();
    placeUnplacedEditors();
    if (const DataSet *ds = main_dbf->dataSet(); ds && ds->isEditing()) {
        // Opened by a list that has just started New or Edit: take its state and its row over.
        SavedRecordNo = SavedRecNo;
        // Any editing state other than Edit counts as a new row. The letter matters after a save,
        // when continueAfterSave chooses between another new row and the next existing one.
        EditMode = ds->state() == DataSet::State::Edit ? u"M"_s : u"N"_s;
    }
    LoadRights();
}

void Tbaseform_one2::FormShow()
{
    Tbaseform::FormShow();
    // For a row taken over in FormCreate this brings up Save and Cancel and sets the focus.
    UpdateToolbar();
    SwitchIme();
}

void Tbaseform_one2::UpdateToolbar()
{
    const DataSet *ds = main_dbf->dataSet();
    const DataSet::State state = main_dbf->state();
    if (state != DataSet::State::Edit && state != DataSet::State::Insert) {
        cmd_prior->setEnabled(true);
        cmd_next->setEnabled(true);
        cmd_new->setEnabled(CanNew);
        cmd_edit->setEnabled(CanEdit);
        cmd_save->setEnabled(false);
        cmd_save->setVisible(false);
        cmd_undo->setEnabled(false);
        cmd_undo->setVisible(false);
        cmd_new->setVisible(true);
        cmd_edit->setVisible(true);
        cmd_exit->setEnabled(true);
        main_dbf->setAutoEdit(false);
        new_->setEnabled(true);
        // Overrides CanEdit when there is no row to modify. New keeps its right, so a first row
        // can be added to an empty data set.
        if (!ds || !ds->isActive() || ds->isEmpty())
            cmd_edit->setEnabled(false);
        // Narrows the two arrows enabled above to the directions in which the data set can still
        // move.
        UpdateNavButtons();
        return;
    }
    cmd_prior->setEnabled(false);
    cmd_next->setEnabled(false);
    main_dbf->setAutoEdit(true);
    cmd_new->setEnabled(false);
    cmd_new->setVisible(false);
    cmd_edit->setEnabled(false);
    cmd_edit->setVisible(false);
    cmd_save->setEnabled(true);
    cmd_save->setVisible(true);
    cmd_undo->setEnabled(true);
    cmd_undo->setVisible(true);
    // While a row is open, the buttons leave it through Save or Cancel.
    cmd_exit->setEnabled(false);
    if (state == DataSet::State::Edit) {
        new_->setEnabled(false); // the key of an existing row stays
        if (edit->isEnabled())
            edit->setFocus();
    } else {
        // Enabled before the focus is set, since a disabled box cannot take it and an earlier Edit
        // may have disabled this one.
        new_->setEnabled(true);
        new_->setFocus();
    }
}

void Tbaseform_one2::UpdateNavButtons()
{
    const DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isActive()) {
        cmd_prior->setEnabled(false);
        cmd_next->setEnabled(false);
        return;
    }
    cmd_prior->setEnabled(!ds->bof());
    cmd_next->setEnabled(!ds->eof());
}

void Tbaseform_one2::cmd_newClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (ds)
        startRow(EditMode, SavedRecordNo, u"N"_s, [ds] { return ds->append(); });
}

bool Tbaseform_one2::newTakingOver(const QStringList &fields, const QString &readFailure)
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return false;
    QVariantMap taken;
    // Without a current row, or while one is being edited, nothing is read and the new row starts
    // without values taken over.
    if (ds->isActive() && !ds->isEmpty() && !ds->isEditing()) {
        // TableName and KeyFieldName must both be set by now. Names cannot be bound as parameters,
        // so they go into the text; the key's value is bound.
        DataSet current(u"select * from %1 where %2=:key"_s.arg(TableName, KeyFieldName));
        current.setDatabase(ds->database());
        current.setReadOnly(true);
        current.setParam(u"key"_s, ds->value(KeyFieldName));
        if (!current.open())
            ReportFailed(readFailure, current.lastError(), this);
        else if (!current.isEmpty())
            for (const QString &f : fields)
                taken.insert(f, current.value(f));
    }
    // Called after the reading, because the key comes from the row that is current before the
    // append. The qualified name skips a descendant's override, so an override of cmd_newClick can
    // call newTakingOver without recursing.
    Tbaseform_one2::cmd_newClick();
    // If no insert began, the values must not be written into whichever row is current.
    if (ds->state() != DataSet::State::Insert)
        return false;
    // The map runs in order of field name, not in the order of `fields`: hm and dz are written as
    // dz, then hm.
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        ds->setValue(it.key(), it.value());
    return true;
}

// The fixed result lets a check end in one expression, as requireChosen does.
bool Tbaseform_one2::refuse(const QString &message, QWidget *box)
{
    ShowInfo(message, this);
    if (box && box->isEnabled())
        box->setFocus();
    return false;
}

bool Tbaseform_one2::requireChosen(DbLookupComboBox *box, const QString &message)
{
    // Goes by the text shown, so blanks alone count as nothing chosen. `box` must not be null.
    return !box->displayText().trimmed().isEmpty() || refuse(message, box);
}

void Tbaseform_one2::cmd_editClick()
{
    // The row is remembered here too, so that Cancel comes back to this row and not to an older one.
    startRow(EditMode, SavedRecordNo, u"M"_s, [this] { return main_dbf->edit(); });
}

void Tbaseform_one2::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    // Asked for inserts alone: a row being modified would find its own stored key.
    if (ds->state() == DataSet::State::Insert && KeyExists(TableName, KeyFieldName, new_->text(), this))
        return; // stays in insert state with the typed row
    // After a failed post continueAfterSave is not reached, so EditMode and the buttons stay as
    // they were.
    if (!ds->post()) {
        reportSaveFailure(ds->lastError());
        return;
    }
    continueAfterSave();
}

// Expects the row to be posted already and a data set to be bound. The buttons go to browse state
// first; a further row then starts through the virtual handlers, so overrides take part.
void Tbaseform_one2::continueAfterSave()
{
    DataSet *ds = main_dbf->dataSet();
    UpdateToolbar();
    main_dbf->setAutoEdit(false);
    if (!chk_cont->isChecked()) {
        EditMode = u"S"_s;
        return;
    }
    if (EditMode == u"N") {
        cmd_newClick();
    } else if (EditMode == u"M") {
        // With "M", saving a row moves on to the next and edits it; once the move reports the end,
        // the mode becomes "S" and browsing resumes.
        ds->next();
        if (ds->eof()) {
            EditMode = u"S"_s;
            // Needed again because UpdateToolbar set the arrows before the move.
            UpdateNavButtons();
        } else {
            cmd_editClick();
        }
    }
}

void Tbaseform_one2::cmd_undoClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    // Kept because cancelRow is handed EditMode and may change it, while the test below needs the
    // mode from before.
    const QString previousMode = EditMode;
    if (!formparts::cancelRow(this, ds, EditMode))
        return;
    UpdateToolbar();
    main_dbf->setAutoEdit(false);
    // A SavedRecordNo of 0 means no row was remembered. With 7 saved, Cancel moves back to record
    // 7, and the arrows are refreshed for that position.
    if (SavedRecordNo != 0 && !previousMode.isEmpty()) {
        ds->setRecNo(SavedRecordNo);
        UpdateNavButtons();
    }
}

void Tbaseform_one2::cmd_priorClick()
{
    if (DataSet *ds = main_dbf->dataSet())
        ds->prior();
    // Runs without a data set too, and then disables both arrows.
    UpdateNavButtons();
}

void Tbaseform_one2::cmd_nextClick()
{
    if (DataSet *ds = main_dbf->dataSet())
        ds->next();
    UpdateNavButtons();
}

// The constructor wires no button to this or to cmd_lastClick; a descendant that adds such buttons
// has to connect them.
void Tbaseform_one2::cmd_firstClick()
{
    if (DataSet *ds = main_dbf->dataSet())
        ds->first();
    UpdateNavButtons();
}

void Tbaseform_one2::cmd_lastClick()
{
    if (DataSet *ds = main_dbf->dataSet())
        ds->last();
    UpdateNavButtons();
}

} // namespace tapbill
