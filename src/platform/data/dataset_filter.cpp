// Client-side filtering, sorting and locating over the column store.

#include "platform/data/dataset_p.h"
#include "platform/data/filter_p.h"
#include "platform/data/sqlselect_p.h"

#include <QRegularExpression>
#include <QStringEncoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

using sqlparse::Token;

// These are the types whose filter literals comparison() converts through Money, so that an
// integer column can be tested against a fraction. With `qty > 2.5`, a stored 3 becomes 30000 and
// the literal 25000, and the row passes.
bool isNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Money || t == FieldType::Float;
}

// The value of a cell as the filter compares it: numbers in ten-thousandths.
bool cellNumber(const DataSetPrivate &d, const FieldPrivate &f, int storeRow, int64_t *out, double *real)
{
    // The column store is read directly only for data fields that are bound to a column. Lookup,
    // calculated and unbound fields have no column to index and take the storedValue() path below.
    if (f.kind == Field::Kind::Data && f.bound && f.column >= 0) {
        const store::Column &c = d.store->columns[size_t(f.column)];
        if (c.storage == store::Storage::Int64) {
            // An Int64 column holds either plain integers or Money that is already scaled. Only
            // the plain integers are multiplied, so 5 in an Integer column and 5.00 in a Money
            // column both give 50000. The sentinel is tested first, because scaling it would turn
            // a null into an ordinary number.
            const int64_t v = c.ints[size_t(storeRow)];
            if (v == store::NullInt)
                return false;
            *out = f.type == FieldType::Money ? v : v * Money::Scale;
            *real = f.type == FieldType::Money ? double(v) / Money::Scale : double(v);
            return true;
        }
        // Both outputs are filled, but for a Float field eval() compares the real one, since the
        // Money form keeps only four decimals.
        if (c.storage == store::Storage::Float64) {
            const double v = c.floats[size_t(storeRow)];
            if (store::isNullFloat(v))
                return false;
            *real = v;
            *out = Money::fromDouble(v).raw();
            return true;
        }
    }
    // A value that cannot be converted to Money is reported in the same way as a null: the
    // function answers false, and eval() then fails the comparison whatever its operator.
    const QVariant v = d.storedValue(storeRow, f.index);
    if (!v.isValid() || v.isNull())
        return false;
    QVariant m;
    if (!convertValue(FieldType::Money, v, &m, nullptr))
        return false;
    *out = m.value<Money>().raw();
    *real = m.value<Money>().toDouble();
    return true;
}

int caseInsensitiveCompare(QAnyStringView a, QAnyStringView b)
{
    return QAnyStringView::compare(a, b, Qt::CaseInsensitive);
}

// Recursive-descent parser with one method per precedence level: orExpr() calls andExpr(), which
// calls unary(), which reaches comparison() or goes back to orExpr() inside parentheses. Each
// method returns the index of the node it built, or -1 after fail(). Nodes refer to each other by
// index and not by pointer, because push_back may move the vector's contents.
class Parser
{
public:
    Parser(const QList<Token> &tokens, const DataSetPrivate &d, std::vector<FilterProgram::Node> &nodes)
        : m_tokens(tokens)
        , m_d(d)
        , m_nodes(nodes)
    {
    }

    int parse(QString *error)
    {
        const int root = orExpr();
        // The grammar can end before the tokens do, as in `a = 1 b = 2`, where a complete
        // comparison is followed by a stray word. Leftover tokens are an error, otherwise the tail
        // of the condition would be dropped silently.
        if (root >= 0 && m_i < m_tokens.size())
            fail(QStringLiteral("无法识别“%1”").arg(m_tokens[m_i].text));
        if (!m_error.isEmpty()) {
            *error = m_error;
            return -1;
        }
        return root;
    }

private:
    const Token *peek() const { return m_i < m_tokens.size() ? &m_tokens[m_i] : nullptr; }

    int fail(const QString &text)
    {
        // The first message is kept, because it names the place where parsing went wrong. Later
        // calls made while the -1 travels up the recursion must not replace it.
        if (m_error.isEmpty())
            m_error = text;
        return -1;
    }

    // Children are added before their parent, so the root is the last node pushed. The caller
    // needs the returned index, since a node's position is its only identity.
    int add(FilterProgram::Node n)
    {
        m_nodes.push_back(std::move(n));
        return int(m_nodes.size()) - 1;
    }

    // The loop makes the operator left-associative: `a or b or c` becomes Or(Or(a, b), c). Each
    // operand is a whole andExpr(), which is what makes `a or b and c` read as `a or (b and c)`.
    int orExpr()
    {
        int left = andExpr();
        while (left >= 0 && peek() && peek()->is("or")) {
            ++m_i;
            const int right = andExpr();
            if (right < 0)
                return -1;
            FilterProgram::Node n;
            n.kind = FilterProgram::Node::Or;
            n.left = left;
            n.right = right;
            left = add(n);
        }
        return left;
    }

    int andExpr()
    {
        int left = unary();
        while (left >= 0 && peek() && peek()->is("and")) {
            ++m_i;
            const int right = unary();
            if (right < 0)
                return -1;
            FilterProgram::Node n;
            n.kind = FilterProgram::Node::And;
            n.left = left;
            n.right = right;
            left = add(n);
        }
        return left;
    }

    // `not` applies to the next unary only, so `not a = 1 and b = 2` negates the first comparison
    // and leaves the second alone. Parentheses add no node of their own; the inner root is
    // returned as it is.
    int unary()
    {
        const Token *t = peek();
        if (!t)
            return fail(QStringLiteral("条件不完整"));
        if (t->is("not")) {
            ++m_i;
            const int inner = unary();
            if (inner < 0)
                return -1;
            FilterProgram::Node n;
            n.kind = FilterProgram::Node::Not;
            n.left = inner;
            return add(n);
        }
        if (t->isSymbol("(")) {
            ++m_i;
            const int inner = orExpr();
            if (inner < 0)
                return -1;
            if (!peek() || !peek()->isSymbol(")"))
                return fail(QStringLiteral("缺少右括号"));
            ++m_i;
            return inner;
        }
        return comparison();
    }

    // Parses one test on a field. The field is resolved here to its index and type, and both are
    // stored in the node, so a compiled program fits only the field list it was compiled against
    // and has to be compiled again when fields move or change type.
    int comparison()
    {
        const Token *t = peek();
        if (!t || (t->type != Token::Word && t->type != Token::QuotedName) || t->is("and") || t->is("or"))
            return fail(t ? QStringLiteral("无法识别“%1”").arg(t->text) : QStringLiteral("条件不完整"));
        const QString name = t->text;
        const int field = m_d.indexOf(name);
        if (field < 0)
            return fail(QStringLiteral("字段“%1”不存在").arg(name));
        ++m_i;
        const FieldPrivate &f = *m_d.fp(field);
        FilterProgram::Node n;
        n.field = field;
        n.type = f.type;
        const Token *op = peek();
        if (!op)
            return fail(QStringLiteral("“%1”后面缺少比较运算符").arg(name));
        if (op->is("is")) {
            ++m_i;
            n.kind = FilterProgram::Node::IsNull;
            if (peek() && peek()->is("not")) {
                n.negate = true;
                ++m_i;
            }
            if (!peek() || !peek()->is("null"))
                return fail(QStringLiteral("“is”后面应是 null"));
            ++m_i;
            return add(n);
        }
        // `not` after a field name is accepted only before `like`. The flag is set and op moves on
        // to the `like` token, so the branch below handles both forms.
        if (op->is("not")) {
            ++m_i;
            if (!peek() || !peek()->is("like"))
                return fail(QStringLiteral("“not”后面应是 like"));
            n.negate = true;
            op = peek();
        }
        if (op->is("like")) {
            ++m_i;
            QString pattern;
            if (!literalText(&pattern))
                return -1;
            n.kind = FilterProgram::Node::Like;
            n.text = pattern;
            shapeLike(n);
            return add(n);
        }
        // The position in this table is the operator code that eval() switches on, so the two must
        // stay in the same order. `!=` is a second spelling of `<>` and shares code 1.
        static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
        int code = -1;
        for (int k = 0; k < 6; ++k) {
            if (op->isSymbol(ops[k]))
                code = k;
        }
        if (op->isSymbol("!="))
            code = 1;
        if (code < 0)
            return fail(QStringLiteral("“%1”后面缺少比较运算符").arg(name));
        ++m_i;
        n.kind = FilterProgram::Node::Compare;
        n.op = code;
        // Comparing with null becomes an IsNull node, since a Compare node answers false for every
        // null cell and could never find one. `= null` acts as `is null` and `<> null` as `is not
        // null`; the ordering operators have no meaning here and are refused.
        if (peek() && peek()->is("null")) {
            ++m_i;
            if (code != 0 && code != 1)
                return fail(QStringLiteral("null 只能用 = 或 <> 比较"));
            n.kind = FilterProgram::Node::IsNull;
            n.negate = code == 1;
            return add(n);
        }
        QString text;
        if (!literalText(&text))
            return -1;
        QVariant value;
        QString why;
        // Numeric fields convert the literal to Money whatever their own type, which keeps its
        // decimals. Converting to the field's type instead could lose the fraction of a literal
        // such as 2.5 on an Integer field.
        const FieldType compareAs = isNumeric(f.type) ? FieldType::Money : f.type;
        if (f.type == FieldType::String || f.type == FieldType::Unknown) {
            value = text;
        } else if (!convertValue(compareAs, text, &value, &why, &f) || !value.isValid()) {
            // A literal that does not fit the field's type stops the compilation here, so a
            // mistyped date or number is reported once and does not quietly hide every row.
            return fail(why.isEmpty() ? QStringLiteral("“%1”不能和“%2”比较").arg(text, name) : why);
        }
        n.value = value;
        n.text = text;
        // The literal is reduced to an integer or a double once, so that eval() needs no
        // conversion of it per row. The integer must be in the unit eval() reads from the cell:
        // ten-thousandths for numbers, a Julian day for dates, toInt64() for moments and 0 or 1
        // for Boolean.
        switch (f.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Money:
            n.integer = value.value<Money>().raw();
            n.real = value.value<Money>().toDouble();
            break;
        case FieldType::Float: {
            bool ok = false;
            // The text is parsed again as a double because Money would round it: 0.00001 would
            // become 0. Commas are removed first, so `'1,250.5'` reads as 1250.5. The Money value
            // is the fallback when the text is still not a plain number.
            n.real = QString(text).remove(u',').toDouble(&ok);
            if (!ok)
                n.real = value.value<Money>().toDouble();
            n.integer = value.value<Money>().raw();
            break;
        }
        case FieldType::Date:
            n.integer = value.toDate().toJulianDay();
            break;
        case FieldType::DateTime:
            n.integer = store::RecordStore::toInt64(FieldType::DateTime, value);
            break;
        case FieldType::Boolean:
            n.integer = value.toBool() ? 1 : 0;
            break;
        default:
            break;
        }
        return add(n);
    }

    // A quoted text, a number (with an optional sign) or true/false, as text.
    bool literalText(QString *out)
    {
        const Token *t = peek();
        if (!t) {
            fail(QStringLiteral("缺少比较值"));
            return false;
        }
        if (t->type == Token::Text || t->type == Token::Number) {
            *out = t->text;
            ++m_i;
            return true;
        }
        // The sign is a token of its own, so a signed number takes two tokens and the index moves
        // by two. `-5` gives the text "-5", while `+5` gives "5". A sign without a number after it
        // falls through to the error at the end.
        if ((t->isSymbol("-") || t->isSymbol("+")) && m_i + 1 < m_tokens.size() && m_tokens[m_i + 1].type == Token::Number) {
            *out = (t->isSymbol("-") ? u"-"_s : QString()) + m_tokens[m_i + 1].text;
            m_i += 2;
            return true;
        }
        if (t->is("true") || t->is("false")) {
            *out = t->text;
            ++m_i;
            return true;
        }
        // A bare word is refused instead of being taken as text, so forgotten quotes in `name =
        // abc` are reported to the user.
        fail(QStringLiteral("比较值“%1”应加单引号").arg(t->text));
        return false;
    }

    // Turns the pattern into a shape that eval() can test with a plain string call: 1 equal, 2
    // starts with, 3 ends with, 4 contains, 0 the general matcher. `ab*` becomes shape 2 with core
    // "ab", `*ab*` shape 4, and `a*b` shape 0.
    static void shapeLike(FilterProgram::Node &n)
    {
        // '*' and '%' stand for any run of characters; a backslash makes the next character literal,
        // so a typed value holding either sign can still be looked for. Inside the node a wildcard
        // is kept as a character no text holds.
        QString p;
        p.reserve(n.text.size());
        for (qsizetype i = 0; i < n.text.size(); ++i) {
            const QChar c = n.text[i];
            // An escaped sign is copied as itself and so is not turned into a wildcard: `50\%*`
            // becomes the literal text "50%" followed by one wildcard, that is shape 2. A
            // backslash at the very end has nothing to escape and stands for itself.
            if (c == u'\\' && i + 1 < n.text.size())
                p += n.text[++i];
            else if (c == u'*' || c == u'%')
                p += LikeWildcard;
            else
                p += c;
        }
        n.text = p;
        if (!p.contains(LikeWildcard)) {
            n.likeShape = 1;
            n.likeCore = p;
            return;
        }
        const bool lead = p.startsWith(LikeWildcard);
        const bool trail = p.endsWith(LikeWildcard);
        // A pattern of one wildcard both starts and ends with it. Removing the leading one leaves
        // an empty core, which gives shape 4, and since every text contains the empty text it hits
        // every cell that is not null.
        QString core = p.mid(lead ? 1 : 0);
        if (trail && !core.isEmpty())
            core.chop(1);
        if (core.contains(LikeWildcard)) {
            n.likeShape = 0; // wildcards inside: the general matcher
            return;
        }
        n.likeCore = core;
        n.likeShape = lead && trail ? 4 : (lead ? 3 : 2);
    }

    // Tokens and nodes are held by reference, so both must outlive the parser. compile() owns them
    // for as long as parse() runs.
    const QList<Token> &m_tokens;
    const DataSetPrivate &m_d;
    std::vector<FilterProgram::Node> &m_nodes;
    qsizetype m_i = 0;
    QString m_error;
};

// Gives any cell as text so that `like` also works on numbers, dates and computed fields. Text
// columns come straight from the string pool; other values go through convertValue(). Callers must
// look at isNull first, because a null cell also yields a string.
QString cellText(const DataSetPrivate &d, const FieldPrivate &f, int storeRow, bool *isNull)
{
    if (f.kind == Field::Kind::Data && f.bound && f.column >= 0
        && d.store->columns[size_t(f.column)].storage == store::Storage::Text) {
        const uint32_t ref = d.store->columns[size_t(f.column)].texts[size_t(storeRow)];
        *isNull = ref == store::StringPool::Null;
        return d.store->pool.string(ref);
    }
    const QVariant v = d.storedValue(storeRow, f.index);
    *isNull = !v.isValid() || v.isNull();
    QVariant s;
    convertValue(FieldType::String, v, &s, nullptr, &f);
    return s.toString();
}

} // namespace

// Both sides may be of any length. For text "abcbd" and pattern "a*bd", where * is the wildcard,
// "b" first matches at index 1 and fails at "c"; the wildcard then takes one more character at a
// time until "bd" fits at index 3.
bool matchWildcards(QStringView text, QStringView pattern)
{
    // Greedy matching with one back-track point, enough for runs of wildcards.
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    auto same = [](QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); };
    while (t < text.size()) {
        // A new wildcard replaces the remembered one. Going back to an earlier wildcard is never
        // needed, because the part before the latest one has already been matched at its earliest
        // position.
        if (p < pattern.size() && pattern[p] == LikeWildcard) {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && same(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so the rest of the pattern can only match if it consists of wildcards,
    // each standing for an empty run.
    while (p < pattern.size() && pattern[p] == LikeWildcard)
        ++p;
    return p == pattern.size();
}

// The previous program is cleared before parsing. After a failure this object has no root and
// would let every row through, so a caller that wants to keep the old filter must compile into a
// separate object and replace the old one only on success. Blank text is valid and also leaves no
// root.
bool FilterProgram::compile(const QString &text, const DataSetPrivate &d, QString *error)
{
    m_nodes.clear();
    m_root = -1;
    const QList<Token> tokens = sqlparse::tokenize(text);
    if (tokens.isEmpty())
        return true;
    Parser parser(tokens, d, m_nodes);
    QString why;
    m_root = parser.parse(&why);
    if (m_root < 0) {
        m_nodes.clear();
        if (error)
            *error = why.isEmpty() ? QStringLiteral("无法识别的过滤条件") : why;
        return false;
    }
    return true;
}

bool FilterProgram::matches(const DataSetPrivate &d, int storeRow) const
{
    return m_root < 0 || eval(d, m_root, storeRow);
}

// Walks the node tree for one store row, not a visible row. And/Or stop at the first side that
// decides the result, so a cheap test written first can spare a costly lookup or calculated field.
bool FilterProgram::eval(const DataSetPrivate &d, int index, int storeRow) const
{
    const Node &n = m_nodes[size_t(index)];
    switch (n.kind) {
    case Node::And:
        return eval(d, n.left, storeRow) && eval(d, n.right, storeRow);
    case Node::Or:
        return eval(d, n.left, storeRow) || eval(d, n.right, storeRow);
    // There is no third "unknown" result as in SQL. A comparison on a null cell is plainly false,
    // so `not (a = 1)` keeps rows where a is null, whereas `a <> 1` drops them.
    case Node::Not:
        return !eval(d, n.left, storeRow);
    case Node::IsNull: {
        const FieldPrivate &f = *d.fp(n.field);
        bool isNull;
        if (f.kind == Field::Kind::Data && f.bound && f.column >= 0)
            isNull = d.store->columns[size_t(f.column)].isNull(storeRow);
        else {
            const QVariant v = d.storedValue(storeRow, n.field);
            isNull = !v.isValid() || v.isNull();
        }
        return isNull != n.negate;
    }
    case Node::Like: {
        const FieldPrivate &f = *d.fp(n.field);
        bool isNull = false;
        const QString s = cellText(d, f, storeRow, &isNull);
        // Nulls leave before the negation is applied, so neither `like` nor `not like` returns a
        // row whose cell is null.
        if (isNull)
            return false;
        bool hit;
        switch (n.likeShape) {
        case 1: hit = s.compare(n.likeCore, Qt::CaseInsensitive) == 0; break;
        case 2: hit = s.startsWith(n.likeCore, Qt::CaseInsensitive); break;
        case 3: hit = s.endsWith(n.likeCore, Qt::CaseInsensitive); break;
        case 4: hit = s.contains(n.likeCore, Qt::CaseInsensitive); break;
        default: hit = matchWildcards(s, n.text); break;
        }
        return hit != n.negate;
    }
    case Node::Compare: {
        const FieldPrivate &f = *d.fp(n.field);
        int c = 0;
        switch (f.type) {
        case FieldType::String:
        case FieldType::Unknown: {
            bool isNull = false;
            if (f.kind == Field::Kind::Data && f.bound && f.column >= 0) {
                const uint32_t ref = d.store->columns[size_t(f.column)].texts[size_t(storeRow)];
                // The pool's null reference has to be tested before the view is taken, so that a
                // null is not compared as if it were an empty text and let through by `<>` or `<`.
                if (ref == store::StringPool::Null)
                    return false;
                c = caseInsensitiveCompare(d.store->pool.view(ref), n.text);
            } else {
                const QString s = cellText(d, f, storeRow, &isNull);
                if (isNull)
                    return false;
                c = caseInsensitiveCompare(s, n.text);
            }
            break;
        }
        case FieldType::Float: {
            int64_t i = 0;
            double r = 0;
            if (!cellNumber(d, f, storeRow, &i, &r))
                return false;
            c = r < n.real ? -1 : (r > n.real ? 1 : 0);
            break;
        }
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Money: {
            int64_t i = 0;
            double r = 0;
            if (!cellNumber(d, f, storeRow, &i, &r))
                return false;
            c = i < n.integer ? -1 : (i > n.integer ? 1 : 0);
            break;
        }
        case FieldType::Date:
        case FieldType::DateTime:
        case FieldType::Boolean: {
            // Dates, moments and flags all compare as integers. The column branch reads the stored
            // integer or flag, and the other branch converts a computed value to the same unit, so
            // both can be held against the literal prepared in comparison().
            int64_t v;
            if (f.kind == Field::Kind::Data && f.bound && f.column >= 0) {
                const store::Column &col = d.store->columns[size_t(f.column)];
                if (col.isNull(storeRow))
                    return false;
                v = col.storage == store::Storage::Flag ? col.flags[size_t(storeRow)] : col.ints[size_t(storeRow)];
            } else {
                const QVariant x = d.storedValue(storeRow, n.field);
                if (!x.isValid() || x.isNull())
                    return false;
                QVariant conv;
                if (!convertValue(f.type, x, &conv, nullptr))
                    return false;
                v = f.type == FieldType::Boolean ? (conv.toBool() ? 1 : 0) : store::RecordStore::toInt64(f.type, conv);
            }
            c = v < n.integer ? -1 : (v > n.integer ? 1 : 0);
            break;
        }
        }
        // c is the sign of cell minus literal, and the cases follow the order of the ops table in
        // comparison().
        switch (n.op) {
        case 0: return c == 0;
        case 1: return c != 0;
        case 2: return c < 0;
        case 3: return c <= 0;
        case 4: return c > 0;
        case 5: return c >= 0;
        }
        return false;
    }
    }
    return false;
}

// ---------------------------------------------------------------- sorting

bool DataSetPrivate::compileSort(const QString &order, std::vector<SortKey> *keys)
{
    // Each part gives one key, with the leftmost the most significant: "code, cyear desc" yields
    // code ascending, then cyear descending. When a later part is wrong, the keys before it are
    // already in the list, so the result is usable only when the function answers true.
    keys->clear();
    const QStringList parts = order.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        SortKey k;
        k.field = indexOf(words.first());
        if (k.field < 0)
            return fail(QStringLiteral("排序字段“%1”不存在").arg(words.first()));
        if (words.size() > 1) {
            if (words[1].compare(u"desc", Qt::CaseInsensitive) == 0)
                k.descending = true;
            else if (words[1].compare(u"asc", Qt::CaseInsensitive) != 0)
                return fail(QStringLiteral("无法识别的排序方式“%1”").arg(words[1]));
        }
        keys->push_back(k);
    }
    return true;
}

namespace {

// Texts order as the office database ordered them: ASCII letters without regard to case, Chinese by
// their GBK codes (the common characters of GB2312 are in pinyin order).
QByteArray textSortKey(QAnyStringView any, QStringEncoder &gbk)
{
    // The visitor sees which encoding the view holds. Only a Latin-1 view with all bytes below
    // 0x80 takes the short path. Other views go through the encoder even when they are pure ASCII,
    // and GBK encodes ASCII as the same bytes, so keys from both paths can be compared with each
    // other.
    const bool isAscii = any.visit([](auto v) {
        if constexpr (std::is_same_v<decltype(v), QLatin1StringView>) {
            for (char c : v)
                if (static_cast<unsigned char>(c) >= 0x80)
                    return false;
            return true;
        } else {
            return false;
        }
    });
    if (isAscii) {
        QByteArray out(any.size(), Qt::Uninitialized);
        any.visit([&out](auto v) {
            if constexpr (std::is_same_v<decltype(v), QLatin1StringView>) {
                for (qsizetype i = 0; i < v.size(); ++i) {
                    char c = v.data()[i];
                    if (c >= 'a' && c <= 'z')
                        c = char(c - 'a' + 'A');
                    out[i] = c;
                }
            }
        });
        return out;
    }
    QString upper = any.toString();
    // Only a to z are raised, exactly as in the short path. Folding more letters here would make
    // the two kinds of key disagree.
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return gbk.encode(upper);
}

} // namespace

// Sorts the list of store rows in place and moves no row data. Text keys and computed values are
// prepared once per row before sorting, because the comparator runs many times per row and
// encoding or looking up inside it would be repeated each time.
void DataSetPrivate::sortOrder()
{
    if (sortKeys.empty() || order.size() < 2)
        return;
    struct Prepared
    {
        const SortKey *key;
        const store::Column *column = nullptr; // numbers, dates, flags straight from the store
        std::vector<QByteArray> text;           // by store row
        std::vector<bool> textNull;
        std::vector<QVariant> values;           // lookups and calculated fields
        FieldType type = FieldType::String;
    };
    std::vector<Prepared> prepared;
    QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    const size_t rows = size_t(store->rows);
    for (const SortKey &k : sortKeys) {
        Prepared p;
        p.key = &k;
        const FieldPrivate &f = *fp(k.field);
        p.type = f.type;
        if (f.kind == Field::Kind::Data && f.bound && f.column >= 0) {
            const store::Column &c = store->columns[size_t(f.column)];
            if (c.storage == store::Storage::Text) {
                // Sized by all store rows so that the comparator can index by store row directly,
                // but filled only for rows present in order. Filtered-out rows keep an empty key
                // that is never read.
                p.text.resize(rows);
                p.textNull.assign(rows, false);
                for (int r : order) {
                    const uint32_t ref = c.texts[size_t(r)];
                    if (ref == store::StringPool::Null)
                        p.textNull[size_t(r)] = true;
                    else
                        p.text[size_t(r)] = textSortKey(store->pool.view(ref), gbk);
                }
            } else {
                p.column = &c;
            }
        } else if (f.kind == Field::Kind::Data) {
            // unbound: every value is null, nothing to order by
            continue;
        } else {
            p.values.resize(rows);
            for (int r : order)
                p.values[size_t(r)] = storedValue(r, k.field);
            if (f.type == FieldType::String || f.type == FieldType::Unknown) {
                p.text.resize(rows);
                p.textNull.assign(rows, false);
                for (int r : order) {
                    const QVariant &v = p.values[size_t(r)];
                    if (!v.isValid() || v.isNull())
                        p.textNull[size_t(r)] = true;
                    else
                        p.text[size_t(r)] = textSortKey(v.toString(), gbk);
                }
                // With text keys built, the raw values are no longer needed; the comparator tests
                // for text keys before it turns to the values.
                p.values.clear();
            }
        }
        prepared.push_back(std::move(p));
    }
    // Keys are tried in turn and the first difference decides. Both directions use a strict
    // comparison and a full tie answers false, as std::stable_sort requires; tied rows keep the
    // order they had on entry.
    auto compare = [&prepared](int a, int b) {
        for (const Prepared &p : prepared) {
            int c = 0;
            if (p.column) {
                const store::Column &col = *p.column;
                switch (col.storage) {
                case store::Storage::Int64: {
                    const int64_t x = col.ints[size_t(a)], y = col.ints[size_t(b)];
                    c = x < y ? -1 : (x > y ? 1 : 0); // the null sentinel is the smallest value
                    break;
                }
                case store::Storage::Float64: {
                    const double x = col.floats[size_t(a)], y = col.floats[size_t(b)];
                    const bool xn = store::isNullFloat(x), yn = store::isNullFloat(y);
                    if (xn || yn)
                        c = xn == yn ? 0 : (xn ? -1 : 1);
                    else
                        c = x < y ? -1 : (x > y ? 1 : 0);
                    break;
                }
                case store::Storage::Flag: {
                    const int x = col.flags[size_t(a)], y = col.flags[size_t(b)];
                    c = x < y ? -1 : (x > y ? 1 : 0);
                    break;
                }
                case store::Storage::Text:
                    break;
                }
            } else if (!p.text.empty()) {
                const bool xn = p.textNull[size_t(a)], yn = p.textNull[size_t(b)];
                if (xn || yn)
                    c = xn == yn ? 0 : (xn ? -1 : 1);
                else
                    c = p.text[size_t(a)].compare(p.text[size_t(b)]);
            } else {
                c = compareValues(p.type, p.values[size_t(a)], p.values[size_t(b)]);
            }
            // Descending reverses the whole result, nulls included: they come first in ascending
            // order and last in descending order.
            if (c != 0)
                return p.key->descending ? c > 0 : c < 0;
        }
        return false;
    };
    std::stable_sort(order.begin(), order.end(), compare);
}

// ---------------------------------------------------------------- locate

int DataSetPrivate::find(const QStringList &names, const QVariantList &values, DataSet::LocateOptions options) const
{
    if (names.isEmpty() || names.size() != values.size())
        return -1;
    struct Want
    {
        int field;
        QVariant value;
        QString text;
        bool isNull;
        bool textual;
    };
    std::vector<Want> wants;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int field = indexOf(names[i].trimmed());
        if (field < 0)
            return -1;
        const FieldPrivate &f = *fp(field);
        Want w;
        w.field = field;
        w.isNull = !values[i].isValid() || values[i].isNull();
        w.textual = f.type == FieldType::String || f.type == FieldType::Unknown;
        if (!w.isNull) {
            if (w.textual) {
                w.text = values[i].toString();
            } else if (!convertValue(f.type, values[i], &w.value, nullptr, &f)) {
                // A value that cannot take the field's type cannot equal any cell, so the search
                // ends without scanning.
                return -1;
            } else {
                w.isNull = !w.value.isValid();
            }
        }
        wants.push_back(w);
    }
    // Both options affect text fields only. Without CaseInsensitive the match is exact in case,
    // unlike the filter, whose text comparisons always ignore it.
    const Qt::CaseSensitivity cs = options.testFlag(DataSet::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(DataSet::PartialKey);
    for (int row = 0; row < int(order.size()); ++row) {
        bool all = true;
        for (const Want &w : wants) {
            const QVariant v = rowValue(row, w.field);
            const bool vn = !v.isValid() || v.isNull();
            if (w.isNull || vn) {
                // Null matches only null. If just one side is null the row is rejected, and this
                // holds for PartialKey as well.
                all = w.isNull && vn;
            } else if (w.textual) {
                const QString s = v.toString();
                // With PartialKey the cell must start with the wanted text, so "AB" finds "ABC"
                // but a wanted "ABC" does not find "AB".
                all = partial ? s.startsWith(w.text, cs) : s.compare(w.text, cs) == 0;
            } else {
                all = compareValues(fp(w.field)->type, v, w.value, false) == 0;
            }
            if (!all)
                break;
        }
        if (all)
            return row;
    }
    return -1;
}

} // namespace tapbill
