#pragma once

// What a search window's criteria hold when the operator presses its search button, free of widgets so
// that the statement builders of the services can take it as it is.

#include <QDate>
#include <QHash>
#include <QString>

#include <optional>

namespace tapbill {

struct SearchCriteria
{
    // The customer-number range, filled as the boxes show it. An empty upper bound stands for the
    // lower one (see codeUpper()); both empty: no condition.
    QString code1, code2;
    // The reading-sequence range, likewise.
    QString zbxh1, zbxh2;
    // The date range while its tick is on (both days whole); unset otherwise.
    std::optional<QDate> date1, date2;
    // The billing period, when the window asks for one.
    std::optional<int> year, month;
    // The other typed boxes by control name, blanks around them dropped.
    QHash<QString, QString> texts;
    // The look-ups by control name: the key chosen, blanks dropped; empty while the look-up's tick is
    // off or nothing is chosen.
    QHash<QString, QString> keys;

    QString text(const QString &name) const { return texts.value(name); }
    QString key(const QString &name) const { return keys.value(name); }
    // The upper customer number searched: the lower one when only that was typed.
    QString codeUpper() const { return code2.isEmpty() ? code1 : code2; }
    QString zbxhUpper() const { return zbxh2.isEmpty() ? zbxh1 : zbxh2; }
};

// The ranges and boxes that the bill searches of the ledgers and registers share, under the names their
// windows give the boxes (hm, dz, rate, sbKJ). Each search's own builder in its service adds the rest
// (unpaidSearchOf, paidSearchOf, writtenOffSearchOf, readingDataSearchOf).
template <typename BillSearch>
void takeBillCriteria(const SearchCriteria &c, BillSearch &s)
{
    s.code1 = c.code1;
    s.code2 = c.code2;
    s.zbxh1 = c.zbxh1;
    s.zbxh2 = c.zbxh2;
    s.hm = c.text(QStringLiteral("hm"));
    s.dz = c.text(QStringLiteral("dz"));
    s.yslb = c.key(QStringLiteral("rate"));
    s.sbxh = c.key(QStringLiteral("sbKJ"));
}

} // namespace tapbill
