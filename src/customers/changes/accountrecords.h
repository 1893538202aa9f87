/*
 * Each record type pairs a list window built on TChangeManageForm with an entry window built on
 * TChangeRegisterForm, so a class here holds only its own editors and the hooks it overrides. The
 * tables, checks and archive writes that set the kinds apart are described by ChangeKind. The
 * register windows' editors are pointers without initialisers, so they hold no usable value until
 * assigned.
 */
#pragma once

// The account records: rename 改名, water-use category change 用水性质更改, closure 销户 and the
// direct-debit bank account 代扣银行资料, each with its register and manage window.

#include "customers/changes/changemanageform.h"
#include "customers/changes/changeregisterform.h"
#include "platform/widgets/dbeditors.h"

class QAction;
class QGroupBox;

namespace tapbill {

class Thmglfrm : public TChangeManageForm
{
    Q_OBJECT
public:
    explicit Thmglfrm(QWidget *parent = nullptr);

protected:
    void reopenLists() override;
};

class Thmeditfrm : public TChangeRegisterForm
{
    Q_OBJECT
public:
    explicit Thmeditfrm(QWidget *parent = nullptr);

    DbEdit *oldhm;
    DbEdit *yy;
    DbDateEdit *rq;
    DbLookupComboBox *jbr;
    DbEdit *phone;
    DbEdit *meno;
    DbEdit *zbxh;
};

// The category window approves through an item of its own, 审核 (N3), beside the base's 反审核.
class Trateglfrm : public TChangeManageForm
{
    Q_OBJECT
public:
    explicit Trateglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    // Not declared as a slot, so it has to be connected by function pointer or lambda; a SLOT()
    // string would not find it.
    void N3Click();

    // Null until the item is created, so code that may run earlier must test it.
    QAction *N3 = nullptr;

protected:
    void reopenLists() override;
};

class Trateeditfrm : public TChangeRegisterForm
{
    Q_OBJECT
public:
    explicit Trateeditfrm(QWidget *parent = nullptr);

    void cmd_saveClick() override;

    DbEdit *zbxh;
    DbLookupComboBox *old_yslb;
    DbLookupComboBox *old_pwlb;
    DbLookupComboBox *new_yslb;
    DbLookupComboBox *new_pwlb;
    DbEdit *yy;
    DbLookupComboBox *jbr;
    DbDateEdit *rq;

protected:
    // Sees only events of objects this window was installed on as a filter; returning true stops
    // the event there.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class Txhglfrm : public TChangeManageForm
{
    Q_OBJECT
public:
    explicit Txhglfrm(QWidget *parent = nullptr);

protected:
    void reopenLists() override;
};

class Txheditfrm : public TChangeRegisterForm
{
    Q_OBJECT
public:
    explicit Txheditfrm(QWidget *parent = nullptr);

    DbEdit *hm;
    DbEdit *zbxh;
    DbNumberEdit *syxzds;
    DbEdit *yy;
    DbDateEdit *rq;
    DbLookupComboBox *jbr;
    DbEdit *meno;
};

// Without a reopenLists override, unlike the other three manage windows, it keeps the base's
// behaviour.
class Thyhzhglfrm : public TChangeManageForm
{
    Q_OBJECT
public:
    explicit Thyhzhglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
};

class Thyhzheditfrm : public TChangeRegisterForm
{
    Q_OBJECT
public:
    explicit Thyhzheditfrm(QWidget *parent = nullptr);

    void FormCreate() override;

    QGroupBox *GroupBox_old; // 旧代扣银行资料
    DbEdit *old_yhzh;
    DbEdit *old_kfmc;
    DbDateEdit *old_rq;
    DbLookupComboBox *old_yhbh;
    QGroupBox *GroupBox_new; // 新代扣银行资料
    DbEdit *new_yhzh;
    DbEdit *new_kfmc;
    // The counterpart of old_rq, though it lacks the new_ prefix of its neighbours.
    DbDateEdit *rq;
    DbLookupComboBox *new_yhbh;
    DbEdit *bz;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tapbill
