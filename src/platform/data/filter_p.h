#pragma once

// Internal to the data layer: a client-side filter expression compiled against a data set's fields.

#include "platform/data/field.h"

#include <QString>

#include <vector>

namespace tapbill {

struct DataSetPrivate;

class FilterProgram
{
public:
    // False (with *error) when the text is not a filter this data set can apply.
    bool compile(const QString &text, const DataSetPrivate &d, QString *error);
    bool isEmpty() const { return m_root < 0; }
    bool matches(const DataSetPrivate &d, int storeRow) const;

    struct Node
    {
        enum Kind { And, Or, Not, Compare, Like, IsNull };
        Kind kind = Compare;
        int left = -1;
        int right = -1;
        int field = -1;
        int op = 0; // Compare: 0 =, 1 <>, 2 <, 3 <=, 4 >, 5 >=
        bool negate = false;
        FieldType type = FieldType::String;
        QVariant value;        // the literal in the field's canonical form
        int64_t integer = 0;   // numbers (ten-thousandths), dates (days), date-times (ms)
        double real = 0;
        QString text;          // texts and like patterns
        int likeShape = 0;     // 0 general, 1 equals, 2 starts with, 3 ends with, 4 contains
        QString likeCore;      // the pattern without its outer wildcards
    };

private:
    bool eval(const DataSetPrivate &d, int node, int storeRow) const;
    std::vector<Node> m_nodes;
    int m_root = -1;
};

// Matches `text` against a compiled like pattern (wildcards as LikeWildcard), without regard to case.
// A compiled like pattern keeps its wildcards as this character (a non-character no text holds).
inline constexpr char16_t LikeWildcard = 0xFFFF;
bool matchWildcards(QStringView text, QStringView pattern);

} // namespace tapbill
