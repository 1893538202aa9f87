#pragma once

// Giving a mailing record a new key; its customers follow it.

#include "customers/archive/renumberwindow.h"

#include <QPointer>

class QLineEdit;

namespace tapbill {

// 修改邮寄抄表序号 (right B133), on the record current in the record editor when opened. The window stays
// open after a renumbering, showing the record's key as it now is.
class Tytbhchfrm : public RenumberWindow
{
    Q_OBJECT
public:
    explicit Tytbhchfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;

    void zbxh1Exit();
    void cmd_saveClick() override;

    QLineEdit *zbxh;  // 原邮寄抄表序号
    QLineEdit *zbxh1; // 现邮寄抄表序号

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<DataSet> m_records;
    QVariant m_id;
};

} // namespace tapbill
