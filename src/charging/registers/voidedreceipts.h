#pragma once

// 票据作废资料查询: the register of voided receipts by the month of their payment date; query only.

#include "charging/registers/writtenoffform.h"

namespace tapbill {

class Tzfglfrm : public TwrittenOffForm
{
    Q_OBJECT
public:
    explicit Tzfglfrm(QWidget *parent = nullptr);

    void FormCreate() override;

protected:
    UnpaidStatement statement(const WrittenOffSearch &search, const Dialect &dialect) const override;
};

} // namespace tapbill
