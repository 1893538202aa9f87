#pragma once

// The text of an arrears message to one customer, built from the office's opening and closing texts,
// three switches and the notice's amounts, and the length line the sending window shows under it.

#include "platform/data/money.h"

#include <QString>

namespace tapbill {

// What the sending window holds when the text is built.
struct ArrearsMessageSettings
{
    QString opening;        // 尊敬的…
    QString closing;        // ，多谢您一直以来的支持。…
    bool withName = true;   // 户名
    bool withCode = true;   // 编号
    bool withMonth = true;  // 月份
    QString year, month;    // as the boxes show them
};

// One notice of a batch.
struct ArrearsNotice
{
    QString code;
    QString hm;
    Money pwje, wwf, cnje, zje;
};

// Opening text; 户名 + "您好！"; "水表编号：" + number; "在" + year + "年" + month + "月止"; "水费" with
// "、污处费", "、卫生费", "、滞纳金" for the amounts that are not zero; "共欠" + the total with two decimals
// + "元"; closing text. Texts trimmed.
QString arrearsMessageText(const ArrearsMessageSettings &settings, const ArrearsNotice &notice);

// The text's length in GB2312 bytes + "字符", then "（1条短信）" under 135 bytes, else "（2条短信）".
QString arrearsMessageLengthText(const QString &text);

} // namespace tapbill
