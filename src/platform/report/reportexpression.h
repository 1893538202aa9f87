#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace tapbill {

class ReportTable;
class ReportVariables;

// What an expression sees while a band is printed.
struct ReportEvalContext
{
    const ReportVariables *variables = nullptr;
    const ReportTable *table = nullptr;
    QString tableName;        // the name the table is bound under ("数据表")
    int row = -1;             // the current row of the table, -1 for none
    int rangeBegin = 0;       // the rows that sums and counts walk: [rangeBegin, rangeEnd)
    int rangeEnd = 0;
    int page = 1;             // 1-based
    int pageCount = 1;
};

namespace report {
struct Node;
}

// One expression of the template language, as written inside [ ... ]:
//   names      用户编号, code, 数据表.sfje (variables and fields; a field the table lacks is empty)
//   literals   12, 0.5, '文本', "文本", true, false
//   operators  + - * / (+ joins texts), & (joins), = <> < > <= >=, and, or, not, parentheses
//   functions  Sum(sfje+pwje), Count(), Page(), Pages(), FormatDate('yyyy年mm月dd日', 收费日期),
//              GetRMBdx(金额, 1) and every other function of the ReportFunctionRegistry
// Evaluating never fails: what cannot be computed gives a null value (printed as empty text).
class ReportExpression
{
public:
    ReportExpression() = default;
    static ReportExpression parse(const QString &text);

    bool isValid() const { return m_root != nullptr; }
    QString error() const { return m_error; }
    QString source() const { return m_source; }
    QVariant evaluate(const ReportEvalContext &context) const;

private:
    std::shared_ptr<const report::Node> m_root;
    QString m_source;
    QString m_error;
};

// The text of a template item: literal text with [expression] and [expression:format] placeholders,
// compiled once and evaluated for every band printed. "[[" stands for a literal "[". A placeholder whose
// whole content is the name of a variable or field takes that value even when the name would not parse
// as an expression (names with parentheses or blanks). A placeholder that does not parse prints itself.
class ReportText
{
public:
    ReportText() = default;
    explicit ReportText(const QString &source);

    // The printed text; `defaultFormat` applies to placeholders without a format of their own.
    QString evaluate(const ReportEvalContext &context, const QString &defaultFormat = {}) const;
    // The value of a text that is one placeholder alone (for formats and alignment of numbers).
    bool isSinglePlaceholder() const;
    bool isConstant() const;
    QString source() const { return m_source; }

    struct Segment
    {
        bool isExpression = false;
        QString text;      // the literal, or the placeholder's content without its format
        QString format;
        ReportExpression expression;
    };
    const QList<Segment> &segments() const { return m_segments; }

private:
    QString segmentText(const Segment &s, const ReportEvalContext &context, const QString &defaultFormat) const;

    QString m_source;
    QList<Segment> m_segments;
};

} // namespace tapbill
