#pragma once

// The register window of an account-change kind: one record of the kind's shared list, opened modally
// by the kind's manage window. The customer number (new_) looks the customer up when it is left and
// copies what the kind takes from the archive; an approved record is not modified here.

#include "core/forms/editform.h"
#include "customers/changes/change_rules.h"

#include <QVariantMap>

class QLabel;

namespace tapbill {

class BoxExit;
class DataSet;

class TChangeRegisterForm : public Tbaseform_one2
{
    Q_OBJECT
public:
    TChangeRegisterForm(const ChangeKind &kind, QWidget *parent = nullptr);
    ~TChangeRegisterForm() override;

    const ChangeKind &kind() const { return m_kind; }

    void FormCreate() override;
    void cmd_editClick() override;
    void cmd_saveClick() override;

    // The number box left: the customer looked up by number (while inserting, or modifying where the
    // kind says so).
    virtual void newExit();
    // The red counter beside the number box.
    void newPropertiesChange();

    QLabel *L_len = nullptr; // where the kind counts the typed number's characters
    DataSet *jmda;           // the private look-up of the archive

protected:
    // The archive row found by the number, after the kind's copies; a kind's own reaction.
    virtual void customerFound(const QVariantMap &customer) { Q_UNUSED(customer); }
    // Opens the private look-up on `sql` with the one parameter; the row found (lower-case keys) in
    // `customer`, left empty when there is none. False when the look-up failed (the operator is told).
    bool lookUp(const QString &sql, const QString &param, const QString &value, QVariantMap *customer);
    // Copies the kind's columns of `customer` into the record.
    void copyCustomer(const QVariantMap &customer);
    bool inserting() const;

private:
    const ChangeKind &m_kind;
    // Gone before the window's controls: a box losing the focus while they are destroyed is no exit.
    BoxExit *m_newExit;
};

} // namespace tapbill
