#pragma once

// The panel shared by the bad-debt ledger and the voided-receipt register: the month of the
// write-off (or payment) date, the customer range, name and address, a reading book, a reading-sequence
// range, the water-use class and the calibre. The list stays empty until the first search.

#include "charging/services/bill_registers_service.h"
#include "core/forms/listform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tapbill {

class CriteriaPanel;
class DataSet;
class DbLookupComboBox;
class Dialect;
struct GridColumn;

class TwrittenOffForm : public Tbaseform_one1
{
    Q_OBJECT
public:
    explicit TwrittenOffForm(QWidget *parent = nullptr);

    void FormCreate() override;
    void LoadRights() override;
    void UpdateToolbar() override;
    void DBGridEh1DblClick() override; // nothing: no row is opened here

    //  查找数据: fills the typed customer numbers, then lists what the boxes ask for.
    void getdaClick();
    // What the boxes ask for now.
    WrittenOffSearch criteria() const;

    // The bill's columns both lists show: number and name, the dates (the payment date titled
    // `dateTitle`, then `afterDate`), readings, volume, the four amounts with their cents and sums, the
    // water-use class.
    static QList<GridColumn> billColumns(const QString &dateTitle, const QList<GridColumn> &afterDate = {});

    DataSet *cbzl;
    // --- 查询范围
    QLineEdit *code1;
    QLineEdit *code2;
    QLineEdit *hm;
    QLineEdit *dz;
    QSpinBox *cyear;
    QComboBox *cmonth;
    QCheckBox *CHK_zbxh; // 抄表册号
    DbLookupComboBox *zbxh;
    QLineEdit *zbxh1;
    QLineEdit *zbxh2;
    // --- 其他条件
    QCheckBox *cxCheckBox1; // 用水性质
    DbLookupComboBox *rate;
    QCheckBox *cxCheckBox2; // 水表口经
    DbLookupComboBox *sbKJ;
    QPushButton *getda;

protected:
    bool hasBill() const;
    // The statement of the list for these criteria.
    virtual UnpaidStatement statement(const WrittenOffSearch &search, const Dialect &dialect) const = 0;

private:
    CriteriaPanel *m_criteria = nullptr;
    DataSet *m_books; // this window's own view of the reading books
};

} // namespace tapbill
