#pragma once

#include "core/windows/windowregistry.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;

// 修改密码: the logged-in operator changes his own password. The old one must match, the new one be
// typed twice alike; blanks around either are dropped. An empty new password is allowed (the operator
// then logs in with none).
class Tchangepwfrm : public QDialog, public FormLifecycle
{
    Q_OBJECT
public:
    explicit Tchangepwfrm(QWidget *parent = nullptr);
    ~Tchangepwfrm() override;

    QLineEdit *xm;  // the operator's name, shown only
    QLineEdit *ma1; // 旧密码
    QLineEdit *ma2; // 新密码
    QLineEdit *ma3; // 确认新密码
    QPushButton *ok;
    QPushButton *Cancel;

    // The operator's row: dm, xm, pw of mmk where dm = :aa.
    DataSet *query() const { return m_query; }

    void FormCreate() override;
    void okClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataSet *m_query;
};

} // namespace tapbill
