/*
 * Turns the text of a report item into printable text: literal runs are kept, and each part in
 * square brackets is parsed into an expression tree and worked out against a row, a row range and
 * named variables. ReportText splits its source at construction and holds one ReportExpression per
 * placeholder; Parser builds the Node tree from tokens, and evaluateNode walks it recursively,
 * with aggregates calling back into it row by row. Values travel as QVariant, where an invalid one
 * means no value. Syntax errors stay with the expression, and MoneyOverflow is caught in the two
 * evaluate methods.
 */
#include "platform/report/reportexpression.h"

#include "platform/report/reportfunctions.h"
#include "platform/report/reporttable.h"
#include "platform/report/reportvalue.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace report {

// One node of the parsed tree. The parser fills it, and evaluation leaves it unchanged apart from
// the field cache, which is mutable because the walk takes its nodes as const.
struct Node
{
    enum Kind { Literal, Name, Call, Unary, Binary };
    Kind kind = Literal;
    QVariant value;        // Literal
    QString name;          // Name, Call; operator of Unary and Binary
    QString qualifier;     // Name: the table name before the point
    // A Unary node holds exactly one operand and a Binary node two, neither of them null, so
    // evaluateNode indexes them unchecked. A Call may hold none.
    std::vector<std::shared_ptr<Node>> args;
    // The field index found for the last table seen, so a detail band does not search by name per row.
    mutable const ReportTable *cachedTable = nullptr;
    // -1 is remembered like a real index, so a name that is not a field of the table is also
    // searched for only once.
    mutable int cachedField = -1;
};

namespace {

// Ident and Op carry their characters in text, Number and String their finished value. End is the
// default type, so an empty Token{} serves as the end marker.
struct Token
{
    enum Type { End, Number, String, Ident, Op, LParen, RParen, Comma, Dot } type = End;
    QString text;
    QVariant value;
};

// Everything above 0x2E7F may start a name, whether or not Qt counts it as a letter. This takes in
// both halves of a surrogate pair, so a name with such characters is not torn apart.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.unicode() > 0x2E7F;
}

// Digits are allowed only after the first character: "x2" is one name, while "2x" becomes the
// number 2 followed by the name x and is rejected by the parser.
bool isIdentPart(QChar c)
{
    return isIdentStart(c) || c.isDigit();
}

// Recursive descent with one method per precedence level, loosest first: or, and, not, comparison,
// then + - &, then * /, then the sign. A null node means a syntax error and is passed up through
// every level. The token list and position are not reset, so an instance parses one text once.
class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text) { }

    // The whole text must be used up: "1 2" yields a valid node for 1, but the token left over
    // makes it an error. The general message is set only when the tokenizer has not already given
    // a more exact one, so the caller's string must be empty at the start.
    std::shared_ptr<Node> parse(QString *error)
    {
        if (!tokenize(error))
            return nullptr;
        auto n = parseOr();
        if (!n || m_tokens[m_pos].type != Token::End) {
            if (error && error->isEmpty())
                *error = u"表达式有误：%1"_s.arg(m_text);
            return nullptr;
        }
        return n;
    }

private:
    // Splits the text into tokens and stops at the first character or open quote it cannot handle.
    // Digits are tested before names, because a name may contain digits but not begin with one.
    bool tokenize(QString *error)
    {
        const QString &s = m_text;
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            // A point begins a number only when a digit follows, as in ".5"; otherwise it becomes
            // the Dot between a table name and a field name.
            if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
                qsizetype j = i;
                bool point = false;
                // Only one point is taken, so "1.2.3" splits into 1.2 and .3, which the parser
                // then refuses.
                while (j < s.size() && (s[j].isDigit() || (s[j] == u'.' && !point))) {
                    if (s[j] == u'.')
                        point = true;
                    ++j;
                }
                const QString num = s.mid(i, j - i);
                t.type = Token::Number;
                // The way a number is written decides its type: 12 is an integer, 12.50 has two
                // decimals and becomes an amount, 0.12345 has five and becomes a real. Whole
                // numbers too large for 64 bits also become reals.
                if (!point) {
                    bool ok = false;
                    const qlonglong v = num.toLongLong(&ok);
                    t.value = ok ? QVariant(v) : QVariant(num.toDouble());
                } else if (const std::optional<Money> m = num.size() - num.indexOf(u'.') - 1 <= 4
                               ? Money::parse(num) : std::nullopt) {
                    t.value = QVariant::fromValue(*m);
                } else {
                    // More decimals than an amount keeps, or more than it holds: a real.
                    t.value = num.toDouble();
                }
                i = j;
            } else if (c == u'\'' || c == u'"') {
                QString str;
                qsizetype j = i + 1;
                bool closed = false;
                while (j < s.size()) {
                    // A doubled quote of the kind that opened the text stands for one such
                    // character, so 'it''s' gives it's. The other kind of quote needs no doubling.
                    if (s[j] == c) {
                        if (j + 1 < s.size() && s[j + 1] == c) {
                            str += c;
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    str += s[j++];
                }
                if (!closed) {
                    if (error)
                        *error = u"文本缺少结束引号：%1"_s.arg(m_text);
                    return false;
                }
                t.type = Token::String;
                t.value = str;
                i = j;
            } else if (isIdentStart(c)) {
                qsizetype j = i;
                while (j < s.size() && isIdentPart(s[j]))
                    ++j;
                t.type = Token::Ident;
                t.text = s.mid(i, j - i);
                i = j;
            } else {
                switch (c.unicode()) {
                case u'(': t.type = Token::LParen; break;
                case u')': t.type = Token::RParen; break;
                case u',': t.type = Token::Comma; break;
                case u'.': t.type = Token::Dot; break;
                case u'+': case u'-': case u'*': case u'/': case u'&': case u'=':
                    t.type = Token::Op;
                    t.text = QString(c);
                    break;
                case u'<':
                case u'>':
                    t.type = Token::Op;
                    t.text = QString(c);
                    // Takes <=, >= and <> as one token. The extra step here skips the second
                    // character, and the common step after the switch skips the first.
                    if (i + 1 < s.size() && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) {
                        t.text += s[i + 1];
                        ++i;
                    }
                    break;
                default:
                    if (error)
                        *error = u"表达式中有不能识别的字符“%1”：%2"_s.arg(c).arg(m_text);
                    return false;
                }
                ++i;
            }
            m_tokens.push_back(t);
        }
        // The end marker lets peek() go without a bounds check: the position moves only past
        // tokens that were matched, and End is never one of them.
        m_tokens.push_back(Token{});
        return true;
    }

    const Token &peek() const { return m_tokens[m_pos]; }
    // Keywords are ordinary Ident tokens, recognised without regard to case and only where the
    // grammar asks for them.
    bool isKeyword(const char *word) const
    {
        return peek().type == Token::Ident && peek().text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(QStringView op) const { return peek().type == Token::Op && peek().text == op; }

    // Passes a missing operand on as null, so the loops that call it stop by themselves and the
    // error reaches parse().
    static std::shared_ptr<Node> binary(const QString &op, std::shared_ptr<Node> l, std::shared_ptr<Node> r)
    {
        if (!l || !r)
            return nullptr;
        auto n = std::make_shared<Node>();
        n->kind = Node::Binary;
        n->name = op;
        n->args = {std::move(l), std::move(r)};
        return n;
    }

    // Folding into l inside the loop makes operators of equal rank group from the left. The other
    // binary levels work the same way, so 10 - 4 - 3 is (10 - 4) - 3 = 3.
    std::shared_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        while (l && isKeyword("or")) {
            ++m_pos;
            l = binary(u"or"_s, l, parseAnd());
        }
        return l;
    }
    std::shared_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (l && isKeyword("and")) {
            ++m_pos;
            l = binary(u"and"_s, l, parseNot());
        }
        return l;
    }
    // Binds more loosely than a comparison: "not a = b" means not (a = b). On the right of a
    // comparison it must stand in parentheses, since parseAdd does not know the keyword.
    std::shared_ptr<Node> parseNot()
    {
        if (isKeyword("not")) {
            ++m_pos;
            auto operand = parseNot();
            if (!operand)
                return nullptr;
            auto n = std::make_shared<Node>();
            n->kind = Node::Unary;
            n->name = u"not"_s;
            n->args = {operand};
            return n;
        }
        return parseCompare();
    }
    // Takes at most one comparison, so "1 < x < 5" leaves a token over and fails; it has to be
    // written with "and".
    std::shared_ptr<Node> parseCompare()
    {
        auto l = parseAdd();
        if (l && peek().type == Token::Op) {
            const QString op = peek().text;
            if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
                ++m_pos;
                l = binary(op, l, parseAdd());
            }
        }
        return l;
    }
    // The joining & has the same rank as + and -, so "1 + 2 & 3" first adds and then joins, giving
    // the text 33.
    std::shared_ptr<Node> parseAdd()
    {
        auto l = parseMul();
        while (l && (isOp(u"+") || isOp(u"-") || isOp(u"&"))) {
            const QString op = peek().text;
            ++m_pos;
            l = binary(op, l, parseMul());
        }
        return l;
    }
    std::shared_ptr<Node> parseMul()
    {
        auto l = parseUnary();
        while (l && (isOp(u"*") || isOp(u"/"))) {
            const QString op = peek().text;
            ++m_pos;
            l = binary(op, l, parseUnary());
        }
        return l;
    }
    // Calls itself, so signs may be stacked. A plus sign leaves no node behind, and a minus
    // applies before * and /: -2 * 3 is (-2) * 3.
    std::shared_ptr<Node> parseUnary()
    {
        if (isOp(u"-") || isOp(u"+")) {
            const QString op = peek().text;
            ++m_pos;
            auto operand = parseUnary();
            if (!operand)
                return nullptr;
            if (op == u"+")
                return operand;
            auto n = std::make_shared<Node>();
            n->kind = Node::Unary;
            n->name = u"-"_s;
            n->args = {operand};
            return n;
        }
        return parsePrimary();
    }
    // Reads a literal, a parenthesised expression, a call or a name. A name directly followed by a
    // parenthesis is a call; whether such a function exists is found out only during evaluation.
    std::shared_ptr<Node> parsePrimary()
    {
        const Token t = peek();
        switch (t.type) {
        case Token::Number:
        case Token::String: {
            ++m_pos;
            auto n = std::make_shared<Node>();
            n->value = t.value;
            return n;
        }
        case Token::LParen: {
            ++m_pos;
            auto inner = parseOr();
            if (!inner || peek().type != Token::RParen)
                return nullptr;
            ++m_pos;
            return inner;
        }
        case Token::Ident: {
            ++m_pos;
            // Tested before calls and names, so a field or variable called true or false cannot be
            // reached by that bare name.
            if (t.text.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t.text.compare(u"false"_s, Qt::CaseInsensitive) == 0) {
                auto n = std::make_shared<Node>();
                n->value = t.text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
                return n;
            }
            auto n = std::make_shared<Node>();
            if (peek().type == Token::LParen) {
                ++m_pos;
                n->kind = Node::Call;
                n->name = t.text;
                if (peek().type != Token::RParen) {
                    // A comma must be followed by another argument: in "f(1,)" parseOr meets the
                    // closing parenthesis and returns null.
                    for (;;) {
                        auto a = parseOr();
                        if (!a)
                            return nullptr;
                        n->args.push_back(a);
                        if (peek().type == Token::Comma) {
                            ++m_pos;
                            continue;
                        }
                        break;
                    }
                }
                if (peek().type != Token::RParen)
                    return nullptr;
                ++m_pos;
                return n;
            }
            n->kind = Node::Name;
            n->name = t.text;
            // Looking one token ahead stays in bounds, because a Dot is followed at least by the
            // end marker.
            if (peek().type == Token::Dot && m_tokens[m_pos + 1].type == Token::Ident) {
                n->qualifier = t.text;
                n->name = m_tokens[m_pos + 1].text;
                m_pos += 2;
            }
            return n;
        }
        default:
            return nullptr;
        }
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

// ---- evaluation --------------------------------------------------------------------------------

bool isDateKind(ValueKind k)
{
    return k == ValueKind::Date || k == ValueKind::DateTime;
}

bool isNumericKind(ValueKind k)
{
    return k == ValueKind::Integer || k == ValueKind::Money || k == ValueKind::Real || k == ValueKind::Boolean;
}

// Works out + - * / and picks the result type from the operands: a real on either side gives a
// real, two whole-number kinds give an integer, the rest an amount. A null or boolean counts as a
// whole-number kind here.
QVariant numeric(const QVariant &a, const QVariant &b, QChar op)
{
    const ValueKind ka = kindOf(a);
    const ValueKind kb = kindOf(b);
    const bool real = ka == ValueKind::Real || kb == ValueKind::Real;
    const bool integer = (ka == ValueKind::Integer || ka == ValueKind::Null || ka == ValueKind::Boolean)
        && (kb == ValueKind::Integer || kb == ValueKind::Null || kb == ValueKind::Boolean);
    // Division comes before the integer case so that it does not truncate: 7 / 2 gives the amount
    // 3.5. A zero divisor gives no value.
    if (op == u'/') {
        const long double d = toReal(b);
        if (d == 0)
            return {};
        if (real)
            return double(toReal(a) / d);
        return QVariant::fromValue(Money::fromLongDouble(toReal(a) / d));
    }
    if (real) {
        const long double x = toReal(a), y = toReal(b);
        return double(op == u'+' ? x + y : op == u'-' ? x - y : x * y);
    }
    if (integer) {
        const qlonglong x = qlonglong(toReal(a)), y = qlonglong(toReal(b));
        return QVariant(op == u'+' ? x + y : op == u'-' ? x - y : x * y);
    }
    const Money x = toMoney(a), y = toMoney(b);
    if (op == u'+')
        return QVariant::fromValue(x + y);
    if (op == u'-')
        return QVariant::fromValue(x - y);
    return QVariant::fromValue(Money::fromLongDouble(x.toLongDouble() * y.toLongDouble()));
}

// Only the sign of the result has meaning. Numbers compare as amounts unless one is a real, dates
// as points in time, and whatever is left by its formatted text. A single null against a number
// goes the numeric way, while two nulls compare as texts.
int compareValues(const QVariant &a, const QVariant &b)
{
    const ValueKind ka = kindOf(a);
    const ValueKind kb = kindOf(b);
    if ((isNumericKind(ka) || ka == ValueKind::Null) && (isNumericKind(kb) || kb == ValueKind::Null)
        && !(ka == ValueKind::Null && kb == ValueKind::Null)) {
        if (ka != ValueKind::Real && kb != ValueKind::Real) {
            const Money x = toMoney(a), y = toMoney(b);
            return x < y ? -1 : (x == y ? 0 : 1);
        }
        const long double x = toReal(a), y = toReal(b);
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    if (isDateKind(ka) && isDateKind(kb)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    // A text that reads as an amount is compared by value: 10 against "9" is greater, whereas as
    // texts "10" would sort first.
    if (isNumericKind(ka) && kb == ValueKind::Text) {
        bool ok = false;
        const Money y = toMoney(b, &ok);
        if (ok) {
            const Money x = toMoney(a);
            return x < y ? -1 : (x == y ? 0 : 1);
        }
    }
    // Swaps the operands to reach the case above and turns the sign round. It recurses only once,
    // since the number is then on the left.
    if (ka == ValueKind::Text && isNumericKind(kb))
        return -compareValues(b, a);
    return QString::compare(formatValue(a), formatValue(b));
}

QVariant evaluateNode(const Node &n, const ReportEvalContext &ctx);

// found tells a missing field from a field holding null. The Name case needs this: a null field
// must stay null and not fall through to a variable of the same name.
QVariant fieldValue(const Node &n, const ReportEvalContext &ctx, bool *found)
{
    *found = false;
    if (!ctx.table || ctx.row < 0)
        return {};
    if (n.cachedTable != ctx.table) {
        n.cachedTable = ctx.table;
        n.cachedField = ctx.table->fieldIndex(n.name);
    }
    if (n.cachedField < 0)
        return {};
    *found = true;
    return ctx.table->value(ctx.row, n.cachedField);
}

// Runs over the rows from rangeBegin up to but not including rangeEnd. The argument is a full
// expression evaluated for each row, so sum(price * qty) multiplies row by row before adding. Null
// results are skipped and not counted.
QVariant aggregate(const Node &n, const ReportEvalContext &ctx)
{
    const QString f = n.name.toLower();
    // Without an argument count gives the number of rows in the range, nulls included; with one it
    // counts the rows where the argument has a value.
    if (f == u"count" && n.args.empty())
        return QVariant(qlonglong(qMax(0, ctx.rangeEnd - ctx.rangeBegin)));
    if (n.args.empty() || !ctx.table)
        return f == u"count" ? QVariant(qlonglong(0)) : QVariant();
    ReportEvalContext rowCtx = ctx;
    QVariant result;
    qlonglong count = 0;
    for (int r = ctx.rangeBegin; r < ctx.rangeEnd; ++r) {
        rowCtx.row = r;
        const QVariant v = evaluateNode(*n.args[0], rowCtx);
        const ValueKind k = kindOf(v);
        if (k == ValueKind::Null)
            continue;
        ++count;
        if (f == u"count")
            continue;
        if (f == u"min" || f == u"max") {
            if (!result.isValid() || (f == u"min" ? compareValues(v, result) < 0 : compareValues(v, result) > 0))
                result = v;
            continue;
        }
        // The first term becomes the running total as it is, so the type follows the data: 2 and 3
        // add up to the integer 5, and an amount among them turns the total into an amount. Texts
        // and booleans are converted to amounts first, otherwise a lone text would be returned as
        // text.
        QVariant term = v;
        if (k == ValueKind::Text || k == ValueKind::Boolean)
            term = QVariant::fromValue(toMoney(v));
        result = result.isValid() ? numeric(result, term, u'+') : term;
    }
    if (f == u"count")
        return QVariant(count);
    if (f == u"avg") {
        if (count == 0)
            return {};
        // Uses the division of numeric(), so integers 3 and 4 average to the amount 3.5.
        return numeric(result, QVariant(count), u'/');
    }
    // An empty range sums to 0, whereas min, max and avg have no value there.
    if (f == u"sum" && !result.isValid())
        return QVariant(qlonglong(0));
    return result;
}

QVariant evaluateNode(const Node &n, const ReportEvalContext &ctx)
{
    switch (n.kind) {
    case Node::Literal:
        return n.value;
    case Node::Name: {
        if (!n.qualifier.isEmpty()) {
            // A qualifier other than the current table's name makes the whole a variable name:
            // with table "items", Items.price reads the field price, and shop.name looks up the
            // variable "shop.name". When the context names no table, every qualifier is taken as
            // the table.
            if (n.qualifier.compare(ctx.tableName, Qt::CaseInsensitive) != 0 && !ctx.tableName.isEmpty())
                return ctx.variables ? ctx.variables->value(n.qualifier + u'.' + n.name) : QVariant();
            bool found = false;
            return fieldValue(n, ctx, &found);
        }
        // A field of the current row hides a variable of the same name. Without a current row only
        // the variable is looked up.
        bool found = false;
        const QVariant v = fieldValue(n, ctx, &found);
        if (found)
            return v;
        return ctx.variables ? ctx.variables->value(n.name) : QVariant();
    }
    case Node::Call: {
        // Aggregates and the page, pages and line functions are settled before the registry is
        // asked, because they need the context, while registered functions receive only their
        // argument values.
        if (isAggregate(n.name))
            return aggregate(n, ctx);
        const QString lower = n.name.toLower();
        if (lower == u"page")
            return QVariant(qlonglong(ctx.page));
        if (lower == u"pages")
            return QVariant(qlonglong(ctx.pageCount));
        // Rows count from 0 and lines from 1, so row 0 prints as 1. Within an aggregate this is
        // the row being visited.
        if (lower == u"line")
            return ctx.row >= 0 ? QVariant(qlonglong(ctx.row + 1)) : QVariant();
        const ReportFunction *fn = ReportFunctionRegistry::instance().find(n.name);
        if (!fn || !fn->call)
            return {};
        const int argc = int(n.args.size());
        // A negative maxArgs means no upper limit. A wrong number of arguments gives no value and
        // the function is not called.
        if (argc < fn->minArgs || (fn->maxArgs >= 0 && argc > fn->maxArgs))
            return {};
        QVariantList args;
        args.reserve(argc);
        // All arguments are worked out before the call, so a function cannot skip one: an amount
        // overflow in any of them ends the whole expression.
        for (const auto &a : n.args)
            args.append(evaluateNode(*a, ctx));
        return fn->call(args);
    }
    case Node::Unary: {
        const QVariant v = evaluateNode(*n.args[0], ctx);
        if (n.name == u"not")
            return !toBool(v);
        if (kindOf(v) == ValueKind::Null)
            return {};
        // Negation is 0 - v, so the result type follows the same rules as a subtraction.
        return numeric(QVariant(qlonglong(0)), v, u'-');
    }
    case Node::Binary: {
        const QString &op = n.name;
        // "and" and "or" return before both operands are fetched below, so the right side is
        // evaluated only when the left has not already decided the result.
        if (op == u"and")
            return toBool(evaluateNode(*n.args[0], ctx)) && toBool(evaluateNode(*n.args[1], ctx));
        if (op == u"or")
            return toBool(evaluateNode(*n.args[0], ctx)) || toBool(evaluateNode(*n.args[1], ctx));
        const QVariant a = evaluateNode(*n.args[0], ctx);
        const QVariant b = evaluateNode(*n.args[1], ctx);
        const ValueKind ka = kindOf(a);
        const ValueKind kb = kindOf(b);
        if (op == u"&")
            return QVariant(formatValue(a) + formatValue(b));
        if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
            const int c = compareValues(a, b);
            if (op == u"=")
                return c == 0;
            if (op == u"<>")
                return c != 0;
            if (op == u"<")
                return c < 0;
            if (op == u">")
                return c > 0;
            if (op == u"<=")
                return c <= 0;
            return c >= 0;
        }
        if (ka == ValueKind::Null && kb == ValueKind::Null)
            return {};
        if (op == u"+") {
            // Texts join; a number and a text that reads as a number add up (a fee handed over as text).
            bool numericText = false;
            if (ka == ValueKind::Text && kb != ValueKind::Text && kb != ValueKind::Null && !isDateKind(kb))
                toMoney(a, &numericText);
            else if (kb == ValueKind::Text && ka != ValueKind::Text && ka != ValueKind::Null && !isDateKind(ka))
                toMoney(b, &numericText);
            // With one text and one number, "12" + 3 adds up to 15 while "ab" + 3 joins to "ab3".
            // Two texts are joined even when both read as numbers: "1" + "2" gives "12".
            if ((ka == ValueKind::Text || kb == ValueKind::Text) && !numericText)
                return QVariant(formatValue(a) + formatValue(b));
            // Adding a number to a date moves it by whole days, the fraction being cut off, and
            // keeps the kind, date or date with time. The date must be on the left.
            if (isDateKind(ka) && isNumericKind(kb))
                return ka == ValueKind::Date ? QVariant(a.toDate().addDays(qlonglong(toReal(b))))
                                             : QVariant(a.toDateTime().addDays(qlonglong(toReal(b))));
        }
        if (op == u"-") {
            // The difference counts calendar days and ignores the time of day: 10 March minus 1
            // March is 9.
            if (isDateKind(ka) && isDateKind(kb))
                return QVariant(qlonglong(toDateTime(b).date().daysTo(toDateTime(a).date())));
            if (isDateKind(ka) && isNumericKind(kb))
                return ka == ValueKind::Date ? QVariant(a.toDate().addDays(-qlonglong(toReal(b))))
                                             : QVariant(a.toDateTime().addDays(-qlonglong(toReal(b))));
        }
        // Date arithmetic not handled above, such as a date times a number or a number plus a
        // date, has no value.
        if (isDateKind(ka) || isDateKind(kb))
            return {};
        // For - * / a text must read as a number, otherwise the result is no value instead of a
        // figure computed from a failed conversion.
        bool okA = true, okB = true;
        if (ka == ValueKind::Text)
            toMoney(a, &okA);
        if (kb == ValueKind::Text)
            toMoney(b, &okB);
        if (!okA || !okB)
            return {};
        return numeric(a, b, op[0]);
    }
    }
    return {};
}

} // namespace
} // namespace report

// Always returns an object; on a syntax error the root stays null and the message is kept in
// m_error, which is empty beforehand, as the parser expects.
ReportExpression ReportExpression::parse(const QString &text)
{
    ReportExpression e;
    e.m_source = text;
    report::Parser p(text);
    e.m_root = p.parse(&e.m_error);
    return e;
}

// Without a tree the result is an invalid value, the same as for an empty field, so the result
// alone does not reveal a syntax error.
QVariant ReportExpression::evaluate(const ReportEvalContext &context) const
{
    if (!m_root)
        return {};
    try {
        return report::evaluateNode(*m_root, context);
    } catch (const MoneyOverflow &) {
        // An amount beyond what an amount holds prints as no value, as a division by zero does: a
        // report is worked out while it is painted, where nothing may be thrown.
        return {};
    }
}

namespace {

// The position of the format colon: the first ':' outside quotes and parentheses.
qsizetype formatColon(const QString &content)
{
    // Parentheses and quotes hide a colon that belongs to the expression: in "f('a:b'):0.00" the
    // format is 0.00. A doubled quote closes and reopens the text, which leaves the state right.
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u':' && depth == 0) {
            return i;
        }
    }
    return -1;
}

// The closing ']' of a placeholder starting after `from`, skipping quoted text.
qsizetype closingBracket(const QString &s, qsizetype from)
{
    // Quotes count in the format part too, so a ']' there must be quoted. With a quote left open
    // no bracket is found, and the constructor keeps the '[' as plain text.
    QChar quote;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u']') {
            return i;
        }
    }
    return -1;
}

} // namespace

// "Sum [sum(x):0.00] [[a]" becomes the literal "Sum ", an expression sum(x) with format 0.00, and
// the literal " [a]". A double '[[' is tested first and stands for one bracket.
ReportText::ReportText(const QString &source)
    : m_source(source)
{
    QString literal;
    qsizetype i = 0;
    while (i < source.size()) {
        const QChar c = source[i];
        if (c == u'[' && i + 1 < source.size() && source[i + 1] == u'[') {
            literal += u'[';
            i += 2;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = closingBracket(source, i + 1);
            if (end > i) {
                // The literal collected so far must be stored before the placeholder, since the
                // segments are printed in list order.
                if (!literal.isEmpty()) {
                    m_segments.append({false, literal, {}, {}});
                    literal.clear();
                }
                const QString content = source.mid(i + 1, end - i - 1);
                Segment seg;
                seg.isExpression = true;
                const qsizetype colon = formatColon(content);
                // Only the expression is trimmed; blanks after the colon belong to the format.
                seg.text = (colon < 0 ? content : content.left(colon)).trimmed();
                if (colon >= 0)
                    seg.format = content.mid(colon + 1);
                seg.expression = ReportExpression::parse(seg.text);
                m_segments.append(seg);
                i = end + 1;
                continue;
            }
        }
        literal += c;
        ++i;
    }
    if (!literal.isEmpty())
        m_segments.append({false, literal, {}, {}});
}

// Any text around the brackets, even a blank, forms a segment of its own and makes this false.
bool ReportText::isSinglePlaceholder() const
{
    return m_segments.size() == 1 && m_segments[0].isExpression;
}

// An empty text has no segments and counts as constant.
bool ReportText::isConstant() const
{
    for (const auto &s : m_segments) {
        if (s.isExpression)
            return false;
    }
    return true;
}

QString ReportText::evaluate(const ReportEvalContext &context, const QString &defaultFormat) const
{
    QString out;
    for (const auto &s : m_segments) {
        if (!s.isExpression) {
            out += s.text;
            continue;
        }
        // The try stands inside the loop so that an overflow drops only its own segment and the
        // rest of the text still prints.
        try {
            out += segmentText(s, context, defaultFormat);
        } catch (const MoneyOverflow &) {
            // A value that no amount holds, or that rounds beyond the range in its format, prints as
            // nothing: the text is worked out while the report is painted, where nothing may be thrown.
        }
    }
    return out;
}

// Looks for a field, then a variable, then evaluates the expression, so a field named "a-b" is
// printed and not taken as a subtraction. The placeholder's own format goes before the default.
QString ReportText::segmentText(const Segment &s, const ReportEvalContext &context, const QString &defaultFormat) const
{
    const QString &format = s.format.isEmpty() ? defaultFormat : s.format;
    // A name that is a variable or field as a whole wins, whatever characters it holds.
    if (context.table && context.row >= 0) {
        const int f = context.table->fieldIndex(s.text);
        if (f >= 0)
            return report::formatValue(context.table->value(context.row, f), format);
    }
    if (context.variables && context.variables->contains(s.text))
        return report::formatValue(context.variables->value(s.text), format);
    // A placeholder that does not parse is printed back in its brackets, so the mistake shows on
    // the page.
    if (!s.expression.isValid())
        return u'[' + s.text + (s.format.isEmpty() ? QString() : u':' + s.format) + u']';
    return report::formatValue(s.expression.evaluate(context), format);
}

} // namespace tapbill
