#pragma once

// The twelve tariff and code-table windows: water-use categories and their prices, sewage-fee and
// sanitation-fee classes, meter calibres and models, meter-change reasons, meter readers, other
// charge items, debit banks, collection methods, payment methods and bank business codes. Each is a
// code table over the data module's list of its table, the list every other window looks the codes up
// in; the menu opens it with the menu's right code, and inside it New, Edit, Delete and Print follow the
// window's own right code.

#include "core/forms/codetableform.h"

namespace tapbill {

class DataSet;
class DbCheckBox;
class DbEdit;
class DbLookupComboBox;
class DbMemo;
class DbNumberEdit;

// 水费单价资料维护: water-use categories (rate). The price is edited through its second name dj and
// listed in the price format of the login.
class Tsfdjfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tsfdjfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbNumberEdit *dj;
    DbNumberEdit *fjf;
};

// 污处费单价资料维护: sewage-fee classes (pwlb). Nothing is required: only the table refuses a row.
class Tpwdjfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tpwdjfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbNumberEdit *a3;
    DbNumberEdit *a5;
};

// 卫生费单价资料维护: sanitation-fee classes (wwflb); new classes are charged by volume (lb 0).
class Twwfdjfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Twwfdjfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbNumberEdit *dj;
    DbEdit *dw;
    DbEdit *lx;
    DbEdit *mj;
    DbNumberEdit *je;
};

// 水表口径资料维护: meter calibres (ratesb), numeric codes in the order of their values.
class Tsbkjfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tsbkjfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbNumberEdit *kdjxz;
    DbEdit *sblx;
    DbEdit *sbcd;
    DbNumberEdit *xyqx;
    DbNumberEdit *dj;
    DbNumberEdit *rysl;
    DbMemo *meno;
};

// 水表资料维护: meter models (sblx), numeric codes in the order of their values.
class Tsbxhfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tsbxhfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbEdit *sbcd;
    DbNumberEdit *syqx;
    DbNumberEdit *sbdj;
    DbMemo *bz;
};

// 换表原因维护: reasons of a meter change (hbyy).
class Thbyyfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Thbyyfrm(QWidget *parent = nullptr);
    void FormCreate() override;
};

// 抄表员资料维护: meter readers (cbyk).
class Tcbyfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tcbyfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbMemo *bz;
};

// 其他收费项目资料维护: other charge items (qtxm).
class Tqtxmfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tqtxmfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbMemo *meno;
};

// 代扣银行资料维护: debit banks (dkyh); the lock of a bank whose collection file is out can be
// cleared here by hand.
class Tdkyhfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tdkyhfrm(QWidget *parent = nullptr);
    void FormCreate() override;

    DbEdit *dz;
    DbEdit *lxr;
    DbEdit *phone;
    DbLookupComboBox *filetype; // ".xls" or ".txt"
    DbCheckBox *lock;
    DbMemo *meno;

protected:
    void setNewRowValues(DataSet &row) override;

private:
    DataSet *m_fileTypes;
};

// 收款方式资料维护: collection methods (skfs).
class Tskfsfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tskfsfrm(QWidget *parent = nullptr);
    void FormCreate() override;
};

// 交费方式资料维护: payment methods (jffs).
class Tjffsfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tjffsfrm(QWidget *parent = nullptr);
    void FormCreate() override;
};

// 银行业务代码资料维护: bank business and result codes (kkyy).
class Tkkyyfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tkkyyfrm(QWidget *parent = nullptr);
    void FormCreate() override;
};

} // namespace tapbill
