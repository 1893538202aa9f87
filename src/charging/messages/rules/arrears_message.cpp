/*
 * Appends the message parts in a fixed order, each depending on its own switch or amount. Charges
 * are only named and the total is the one figure: with pwje 5, wwf and cnje zero and zje 25 it
 * reads 水费、污处费共欠25.00元.
 */
#include "charging/messages/rules/arrears_message.h"

#include "platform/text/gbk.h"

using namespace Qt::StringLiterals;

namespace tapbill {

QString arrearsMessageText(const ArrearsMessageSettings &s, const ArrearsNotice &n)
{
    QString text = s.opening.trimmed();
    if (s.withName)
        text += n.hm.trimmed() + u"您好！"_s;
    if (s.withCode)
        text += u"水表编号："_s + n.code.trimmed();
    if (s.withMonth)
        text += u"在"_s + s.year.trimmed() + u"年"_s + s.month.trimmed() + u"月止"_s;
    text += u"水费"_s;
    if (!n.pwje.isZero())
        text += u"、污处费"_s;
    if (!n.wwf.isZero())
        text += u"、卫生费"_s;
    if (!n.cnje.isZero())
        text += u"、滞纳金"_s;
    text += u"共欠"_s + n.zje.toString(2) + u"元"_s;
    return text + s.closing.trimmed();
}

QString arrearsMessageLengthText(const QString &text)
{
    const qsizetype bytes = gbkLength(text);
    // 134 bytes still read as one message, 135 as two.
    return QString::number(bytes) + u"字符"_s + (bytes < 135 ? u"（1条短信）"_s : u"（2条短信）"_s);
}

} // namespace tapbill
