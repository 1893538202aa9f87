#pragma once

// 大表抄表任务下载到抄表机: the task of every large meter, shown, counted and printed, written into the
// prepared large meters' file and sent to a handheld terminal.

#include "reading/handheld/handheldtaskwindow.h"

namespace tapbill {

class Tdbcboutfrm : public HandheldTaskWindow
{
    Q_OBJECT
public:
    explicit Tdbcboutfrm(QWidget *parent = nullptr);

    void cmd_runClick() override;  // 生成大表抄表数据
    void cmd_sendClick() override; // 数据发送到抄表机
};

} // namespace tapbill
