#pragma once

// 呆帐资料管理: the bills written off in a month, and 结转未交, which makes a bad debt unpaid again.

#include "charging/registers/writtenoffform.h"

namespace tapbill {

class Tdzglfrm : public TwrittenOffForm
{
    Q_OBJECT
public:
    explicit Tdzglfrm(QWidget *parent = nullptr);

    void FormCreate() override;
    void UpdateToolbar() override;
    // 结转未交 (the popup's N_untrue, under the 反审核 right): asks, then returns the current bill to
    // unpaid with its log row, and searches again.
    void N_untrueClick() override;

protected:
    UnpaidStatement statement(const WrittenOffSearch &search, const Dialect &dialect) const override;
};

} // namespace tapbill
