/*
 * Edits one record of the kind's shared list and fills it from the customer archive. Leaving the
 * number box runs newExit(), which pads the number, reads the archive row through the private data
 * set jmda, applies the kind's state check, copies the kind's columns into the record and hands
 * the row to customerFound(). FormCreate() has to attach the list first, because the handlers
 * reach the record through main_dbf. Modifying and saving put their own tests before the inherited
 * clicks.
 */
#include "customers/changes/changeregisterform.h"

#include "core/datamodule/datamodule.h"
#include "core/helpers/formhelpers.h"
#include "customers/changes/change_service.h"
#include "customers/queries/boxexit.h"
#include "customers/services/customer_lists.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/dbeditors.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tapbill {

using namespace Qt::StringLiterals;

TChangeRegisterForm::TChangeRegisterForm(const ChangeKind &kind, QWidget *parent)
    : Tbaseform_one2(parent)
    , m_kind(kind)
{
    setWindowTitle(kind.registerCaption);
    new_->setDataField(u"code"_s);
    if (kind.lengthCounter) {
        L_len = new QLabel(this);
        L_len->setObjectName(u"L_len"_s);
        L_len->setStyleSheet(u"color: red;"_s);
        L_len->setMinimumWidth(20);
        connect(new_, &QLineEdit::textChanged, this, [this] { newPropertiesChange(); });
    }
    jmda = new DataSet(u"select * from jmda where code = :code"_s, this);
    jmda->setObjectName(u"jmda"_s);
    jmda->setReadOnly(true);
    m_newExit = new BoxExit(new_, [this] { newExit(); });
}

TChangeRegisterForm::~TChangeRegisterForm()
{
    delete m_newExit;
}

void TChangeRegisterForm::FormCreate()
{
    customerLists();
    main_dbf->setDataSet(dataform().dataSet(m_kind.list));
    RightCode = m_kind.rightCode;
    // No duplicate test: one customer may have any number of records of a kind.
    TableName.clear();
    KeyFieldName.clear();
    Tbaseform_one2::FormCreate();
    if (const int len = dataform().syscscodelen(); len > 0 && m_kind.limitRegisterCode)
        new_->setMaxLength(len);
    newPropertiesChange();
}

bool TChangeRegisterForm::inserting() const
{
    const DataSet *ds = main_dbf->dataSet();
    return ds && ds->state() == DataSet::State::Insert;
}

void TChangeRegisterForm::newPropertiesChange()
{
    // L_len exists only for kinds with a length counter, while FormCreate() calls this for every
    // kind to show the count of the number already in the box.
    if (L_len)
        L_len->setText(QString::number(new_->text().size()));
}

bool TChangeRegisterForm::lookUp(const QString &sql, const QString &param, const QString &value,
                                 QVariantMap *customer)
{
    // Emptied first, so the map is empty both when no customer was found and when the query
    // failed; only the return value tells the two apart.
    customer->clear();
    jmda->close();
    jmda->setSql(sql);
    // Look-ups with different statements and parameter names share jmda, so the previous parameter
    // is dropped before the new one is set.
    jmda->clearParams();
    jmda->setParam(param, value);
    if (!jmda->open()) {
        ReportFailed(u"用户档案资料读取失败，请检查原因！"_s, jmda->lastError(), this);
        return false;
    }
    if (!jmda->isEmpty())
        *customer = currentChangeRecord(*jmda);
    return true;
}

void TChangeRegisterForm::copyCustomer(const QVariantMap &customer)
{
    DataSet *ds = main_dbf->dataSet();
    // The row's keys are in lower case, hence toLower(). An archive column that the row lacks
    // yields an invalid QVariant, which then replaces what the record's field held.
    for (const auto &[archive, record] : m_kind.copies)
        ds->setValue(record, customer.value(archive.toLower()));
}

void TChangeRegisterForm::newExit()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds)
        return;
    const bool allowed = ds->state() == DataSet::State::Insert
                         || (m_kind.lookUpWhileModifying && ds->state() == DataSet::State::Edit);
    if (!allowed || new_->text().trimmed().isEmpty())
        return;
    // Cancelling the row needs no word about its number.
    if (QApplication::focusWidget() == cmd_undo)
        return;
    // The typed text must reach the record first, because the number is read back from its code
    // field below.
    if (!new_->commit())
        return;
    Tdataform &dm = dataform();
    const QString stored = ds->value(u"code"_s).toString();
    const QString code = CodeZeroPad(stored, dm.syscscodelen(), dm.syscsLauto());
    // The field is written again only if padding changed the number; the look-up uses the padded
    // form either way.
    if (code != stored)
        ds->setValue(u"code"_s, code);
    QVariantMap customer;
    if (!lookUp(u"select * from jmda where code = :code"_s, u"code"_s, code, &customer))
        return;
    if (customer.isEmpty()) {
        ShowInfo(u"此编号的用户档案资料不存在！"_s, this);
        // The box is bound to the code field, so either flag has the same effect here: the field
        // is emptied. With neither set, the unknown number stays in the record.
        if (m_kind.notFound & (ClearBox | ClearCode))
            ds->setValue(u"code"_s, QVariant());
        if (m_kind.notFound & FocusBox)
            new_->setFocus();
        return;
    }
    // This comes before copyCustomer(), so that nothing from a refused customer's archive row
    // enters the record.
    if (m_kind.stateCheck) {
        const QString refusal = m_kind.stateCheck(customer);
        if (!refusal.isEmpty()) {
            ShowInfo(refusal, this);
            new_->setFocus();
            return;
        }
    }
    copyCustomer(customer);
    customerFound(customer);
}

void TChangeRegisterForm::cmd_editClick()
{
    const DataSet *ds = main_dbf->dataSet();
    // Only a browsed record is tested; while the list is already being edited, the click goes
    // straight to the inherited handler.
    if (ds && ds->isActive() && !ds->isEmpty() && !ds->isEditing() && ds->value(u"shbj"_s).toBool()) {
        ShowInfo(u"此记录已审核！"_s, this);
        return;
    }
    Tbaseform_one2::cmd_editClick();
}

void TChangeRegisterForm::cmd_saveClick()
{
    DataSet *ds = main_dbf->dataSet();
    if (!ds || !ds->isEditing())
        return;
    // A missing required field ends the click before anything is stored, and the record is still
    // being edited.
    if (!CheckRequiredFields(1, this, m_kind.requiredLabels, m_kind.requiredEditors))
        return;
    Tbaseform_one2::cmd_saveClick();
}

} // namespace tapbill
