/*
 * Builds small pieces of SQL text and reads statements just far enough to find their parameters
 * and, for a SELECT, where its columns come from. Reading starts in one scanner that turns the
 * text into tokens with their positions. The parameter functions pick out the Parameter tokens;
 * the SELECT reader walks the list forward through select list, FROM clause and the rest. No state
 * is kept between calls. The reader is no validator: at a shape it does not know it stops with
 * `parsed` false, and its lists may then be partly filled.
 */
#include "platform/data/sqltext.h"

#include "platform/data/sqlselect_p.h"

namespace tapbill {

// With width 6 and fill 0, the value 15 has length 2, so 4 of the 6 zeros go before it: 000015,
// which sorts as text before 000020 and 000100. A value of 6 or more characters takes the ELSE
// branch. `expr` is written into the result four times, so it should be an expression that gives
// the same value each time.
QString leftPadSql(const QString &expr, int width, QChar fill)
{
    // SUBSTR with a length, LENGTH and || mean the same on both databases; the CASE keeps longer
    // values whole instead of asking for a negative length.
    const QString pad(width, fill);
    return QStringLiteral("(CASE WHEN LENGTH(%1) < %2 THEN SUBSTR('%3', 1, %2 - LENGTH(%1)) || %1 ELSE %1 END)")
        .arg(expr)
        .arg(width)
        .arg(pad);
}

QStringList sqlParameterNames(const QString &sql)
{
    QStringList names;
    for (const sqlparse::Token &t : sqlparse::tokenize(sql)) {
        if (t.type != sqlparse::Token::Parameter)
            continue;
        bool seen = false;
        for (const QString &n : std::as_const(names)) {
            // Names differing only in case are one parameter and the first spelling stays: `:Id`
            // followed by `:id` gives just "Id".
            if (n.compare(t.text, Qt::CaseInsensitive) == 0) {
                seen = true;
                break;
            }
        }
        if (!seen)
            names.append(t.text);
    }
    return names;
}

// Turns `a = :x or b = :x` into `a = $1 or b = $2` with the names x, x. The number is the size of
// `names` after the append, and the list is not cleared here, so it must be empty on entry for the
// numbering to begin at $1.
QString numberedParameters(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size() + 16);
    qsizetype copied = 0;
    for (const sqlparse::Token &t : sqlparse::tokenize(sql)) {
        if (t.type != sqlparse::Token::Parameter)
            continue;
        // The token's range includes the colon although its text does not, so copying up to `at`
        // and going on from `end` replaces the whole `:name` and keeps everything between
        // parameters, comments included, as written.
        out += QStringView(sql).sliced(copied, t.at - copied);
        names->append(t.text);
        out += u'$' + QString::number(names->size());
        copied = t.end;
    }
    out += QStringView(sql).sliced(copied);
    return out;
}

namespace sqlparse {

// Only a bare word can be a keyword: a column quoted as "from" is a QuotedName, so it never ends a
// select list or counts as reserved.
bool Token::is(const char *keyword) const
{
    return type == Word && text.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0;
}

bool Token::isSymbol(const char *symbol) const
{
    return type == Symbol && text == QLatin1StringView(symbol);
}

namespace {

bool isWordStart(QChar c)
{
    // Every character from 0x80 up counts as part of a word, so Chinese table and column names
    // need no quotes to be read whole.
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#' || c.unicode() >= 0x80;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@' || c.unicode() >= 0x80;
}

} // namespace

// Each pass skips a blank or comment or takes one token, and every branch moves `i` forward, so
// the loop ends on any input. Quotes and comments are recognised before parameters, which is why a
// `:name` inside them is not reported. An unclosed quote or block comment runs to the end of the
// text instead of failing.
QList<Token> tokenize(const QString &sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        Token t;
        t.at = i;
        if (c == u'\'') {
            QString text;
            ++i;
            while (i < n) {
                if (sql[i] == u'\'') {
                    // A doubled quote is one quote of the text and does not end it: 'it''s' is a
                    // single token with the text it's.
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            t.type = Token::Text;
            t.text = text;
        } else if (c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? u']' : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            t.type = Token::QuotedName;
            t.text = sql.mid(i + 1, stop - i - 1);
            i = end < 0 ? n : end + 1;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            // The cast mark is taken whole before the parameter test; otherwise the second colon
            // of `x::text` would start a parameter called text.
            t.type = Token::Symbol;
            t.text = QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && isWordStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            t.type = Token::Parameter;
            t.text = sql.mid(i + 1, j - i - 1);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                ++j;
            t.type = Token::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (isWordStart(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            t.type = Token::Word;
            t.text = sql.mid(i, j - i);
            i = j;
        } else {
            t.type = Token::Symbol;
            // Pairs are tried before the single character is accepted, so `<=` is one symbol, and
            // `i` then advances by the length of whichever was chosen. A dot stays a symbol of its
            // own: `a.hm` makes three tokens, the form parseItem() expects.
            static const char *const twoChar[] = {"<>", "<=", ">=", "!=", "||"};
            t.text = QString(c);
            for (const char *s : twoChar) {
                if (i + 1 < n && c == QLatin1Char(s[0]) && sql[i + 1] == QLatin1Char(s[1])) {
                    t.text = QLatin1StringView(s);
                    break;
                }
            }
            i += t.text.size();
        }
        t.end = i;
        out.append(t);
    }
    return out;
}

// An alias hides the table's own name here, as it does in SQL; SelectInfo::table() falls back to
// the name only after no table has matched this way.
bool TableRef::matches(const QString &qualifier) const
{
    if (!alias.isEmpty())
        return alias.compare(qualifier, Qt::CaseInsensitive) == 0;
    return name.compare(qualifier, Qt::CaseInsensitive) == 0;
}

// The two passes keep the order of preference: in `from jmda b, b c` the qualifier b means jmda,
// whose alias it is, and not the table named b. The pointer leads into `tables`, so it holds only
// while this SelectInfo lives and its list is unchanged.
const TableRef *SelectInfo::table(const QString &qualifier) const
{
    if (qualifier.isEmpty())
        return tables.size() == 1 ? &tables.first() : nullptr;
    for (const TableRef &t : tables) {
        if (t.matches(qualifier))
            return &t;
    }
    // "select jmda.code from jmda a" is wrong SQL; "from jmda a ... jmda.code" too; accept the name.
    for (const TableRef &t : tables) {
        if (t.name.compare(qualifier, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

namespace {

bool isName(const Token &t)
{
    return t.type == Token::Word || t.type == Token::QuotedName;
}

// These words end the select list and the FROM clause when they stand outside parentheses.
bool isClauseWord(const Token &t)
{
    static const char *const words[] = {"where", "group", "order", "having", "limit", "offset", "union",
                                        "except", "intersect", "for", "window", "fetch", "returning"};
    for (const char *w : words) {
        if (t.is(w))
            return true;
    }
    return false;
}

bool isJoinWord(const Token &t)
{
    static const char *const words[] = {"join", "inner", "left", "right", "full", "cross", "outer", "natural"};
    for (const char *w : words) {
        if (t.is(w))
            return true;
    }
    return false;
}

// Words that cannot be an alias without quotes. They keep `from jmda where` from naming the table
// "where", and `case ... end` from getting the alias "end".
bool isReserved(const Token &t)
{
    return isClauseWord(t) || isJoinWord(t) || t.is("on") || t.is("using") || t.is("as") || t.is("from")
        || t.is("and") || t.is("or") || t.is("not") || t.is("is") || t.is("null") || t.is("like")
        || t.is("in") || t.is("between") || t.is("case") || t.is("when") || t.is("then") || t.is("else")
        || t.is("end") || t.is("select") || t.is("distinct");
}

// Takes off the alias first, then compares what is left with four shapes: `*`, `q.*`, `name` and
// `q.name`. So `a.hm mc` becomes qualifier a, column hm, alias mc. Anything else, such as `sum(je)
// total`, keeps only its alias, and isColumn() answers false for it.
SelectItem parseItem(const QList<Token> &tokens)
{
    SelectItem item;
    QList<Token> expr = tokens;
    // A trailing alias: "... AS name" or "... name" after something that can end an expression.
    if (expr.size() >= 2 && isName(expr.last()) && !isReserved(expr.last())) {
        const Token &before = expr[expr.size() - 2];
        if (before.is("as")) {
            item.alias = expr.last().text;
            expr.resize(expr.size() - 2);
        } else if (isName(before) || before.isSymbol(")") || before.type == Token::Text
                   || before.type == Token::Number || before.isSymbol("*")) {
            if (!(expr.size() >= 3 && expr[expr.size() - 2].isSymbol(".")))
            {
                item.alias = expr.last().text;
                expr.resize(expr.size() - 1);
            }
        }
    }
    if (expr.size() == 1 && expr[0].isSymbol("*")) {
        item.star = true;
    } else if (expr.size() == 3 && isName(expr[0]) && expr[1].isSymbol(".") && expr[2].isSymbol("*")) {
        item.star = true;
        item.qualifier = expr[0].text;
    } else if (expr.size() == 1 && isName(expr[0]) && !isReserved(expr[0])) {
        item.column = expr[0].text;
    } else if (expr.size() == 3 && isName(expr[0]) && expr[1].isSymbol(".") && isName(expr[2])) {
        item.qualifier = expr[0].text;
        item.column = expr[2].text;
    }
    return item;
}

} // namespace

// One index moves through the tokens from stage to stage, each starting where the last stopped.
// `parsed` is set only at the very end, so every early return leaves it false; look at it before
// using `items` or `tables`. A statement that does not begin with SELECT, for example one starting
// with WITH, is refused at once.
SelectInfo parseSelect(const QString &sql)
{
    SelectInfo info;
    const QList<Token> tokens = tokenize(sql);
    qsizetype i = 0;
    if (tokens.isEmpty() || !tokens[0].is("select"))
        return info;
    ++i;
    bool distinct = false;
    if (i < tokens.size() && (tokens[i].is("distinct") || tokens[i].is("all"))) {
        distinct = tokens[i].is("distinct");
        ++i;
    }
    if (i < tokens.size() && tokens[i].is("top")) {
        i += 2;
        if (i < tokens.size() && tokens[i].is("percent"))
            ++i;
    }
    // The select list, up to FROM at depth 0.
    QList<QList<Token>> items{{}};
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.isSymbol("("))
            ++depth;
        else if (t.isSymbol(")"))
            --depth;
        // Depth keeps inner words apart: the FROM in `extract(year from rq)` stands at depth 1 and
        // does not end the list, nor does the comma in `coalesce(a, b)` split an item.
        if (depth == 0 && (t.is("from") || isClauseWord(t)))
            break;
        if (depth == 0 && t.isSymbol(",")) {
            items.append(QList<Token>());
            continue;
        }
        items.last().append(t);
    }
    for (const QList<Token> &it : std::as_const(items)) {
        // An empty item means a stray comma or no list at all, as in `select from jmda`.
        if (it.isEmpty())
            return info;
        info.items.append(parseItem(it));
    }
    bool joined = false;
    if (i < tokens.size() && tokens[i].is("from")) {
        ++i;
        bool expectTable = true;
        while (i < tokens.size()) {
            const Token &t = tokens[i];
            if (isClauseWord(t))
                break;
            if (expectTable) {
                TableRef ref;
                if (t.isSymbol("(")) {
                    // A subquery is stepped over to its matching parenthesis, and its name stays
                    // empty. Its alias is still read below, so a qualifier can find it.
                    int d = 0;
                    for (; i < tokens.size(); ++i) {
                        if (tokens[i].isSymbol("("))
                            ++d;
                        else if (tokens[i].isSymbol(")") && --d == 0)
                            break;
                    }
                    ++i;
                } else if (isName(t)) {
                    ref.name = t.text;
                    ++i;
                    // schema.table
                    if (i + 1 < tokens.size() && tokens[i].isSymbol(".") && isName(tokens[i + 1])) {
                        // The schema is dropped: `public.jmda a` gives the name jmda and the alias
                        // a.
                        ref.name = tokens[i + 1].text;
                        i += 2;
                    }
                } else {
                    return info;
                }
                if (i < tokens.size() && tokens[i].is("as"))
                    ++i;
                if (i < tokens.size() && isName(tokens[i]) && !isReserved(tokens[i])) {
                    ref.alias = tokens[i].text;
                    ++i;
                }
                info.tables.append(ref);
                expectTable = false;
                continue;
            }
            if (t.isSymbol(",")) {
                joined = true;
                expectTable = true;
                ++i;
                continue;
            }
            if (isJoinWord(t)) {
                joined = true;
                // Takes words such as LEFT OUTER up to JOIN, so that the next token read is the
                // joined table.
                while (i < tokens.size() && isJoinWord(tokens[i]) && !tokens[i].is("join"))
                    ++i;
                if (i < tokens.size() && tokens[i].is("join"))
                    ++i;
                expectTable = true;
                continue;
            }
            if (t.is("on") || t.is("using")) {
                // Skip the join condition up to the next join, comma or clause at depth 0.
                int d = 0;
                ++i;
                for (; i < tokens.size(); ++i) {
                    if (tokens[i].isSymbol("("))
                        ++d;
                    else if (tokens[i].isSymbol(")"))
                        --d;
                    // Commas and keywords inside parentheses belong to the condition, as in `a.lx
                    // in (1, 2)`. The token that stops the skip is left for the outer loop to
                    // handle.
                    if (d == 0 && (isJoinWord(tokens[i]) || tokens[i].isSymbol(",") || isClauseWord(tokens[i])))
                        break;
                }
                continue;
            }
            return info; // something we do not understand
        }
    }
    bool grouped = false;
    bool setOperation = false;
    depth = 0;
    // Only words at depth 0 describe this statement; a GROUP BY or UNION inside a subquery of the
    // WHERE clause does not count.
    for (; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.isSymbol("("))
            ++depth;
        else if (t.isSymbol(")"))
            --depth;
        if (depth != 0)
            continue;
        if (t.is("group") || t.is("having"))
            grouped = true;
        if (t.is("union") || t.is("except") || t.is("intersect"))
            setOperation = true;
    }
    // A set operation draws its rows from several SELECTs, so the first list alone cannot say
    // where a column comes from.
    info.parsed = !setOperation;
    info.singleTable = info.parsed && info.tables.size() == 1 && !info.tables.first().name.isEmpty() && !joined
        && !grouped && !distinct;
    return info;
}

} // namespace sqlparse

// `it's` becomes `'it''s'`, outer quotes included, so the caller must not add its own.
QString sqlStringLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'\'';
    for (const QChar c : text) {
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    out += u'\'';
    return out;
}

QString likeContainsPattern(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    out += u'%';
    for (const QChar c : text) {
        // The backslash is escaped too, or a typed one would change the meaning of the character
        // after it: `a_b\` becomes `%a\_b\\%`.
        if (c == u'%' || c == u'_' || c == u'*' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'%';
    return out;
}

} // namespace tapbill
