/*
 * Builds the input boxes of a search window through a FormBuilder, remembers them, and turns what
 * they hold into one SearchCriteria. The make functions create and register boxes; the range, pair
 * and cell functions also lay them out. The panel keeps one code range, one sequence range, one
 * date range and one period, so a later call replaces the earlier boxes, while text boxes and
 * lookups accumulate. open() sets length limits and today's dates once the boxes exist; take()
 * then pads the numbers and reads everything. In between, an event filter pads a code when its box
 * loses focus and narrows the book list when it gains focus.
 */
#include "core/forms/criteriapanel.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/bookfilter.h"
#include "core/rules/customer_code.h"
#include "core/rules/reading_sequence.h"
#include "platform/data/clock.h"
#include "platform/widgets/dbeditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// QLineEdit's own maximum length, which a box has until it is given one.
constexpr int kUnlimitedLength = 32767;

// The boxes a range has: none, the one of a single box, or both.
QList<QLineEdit *> boxes(const CriteriaPanel::Range &r)
{
    QList<QLineEdit *> made;
    for (QLineEdit *box : {r.from, r.to})
        if (box)
            made.append(box);
    return made;
}

QString trimmedKey(const DbLookupComboBox *box)
{
    // An unset or null key reads as an empty string, the same as no choice.
    const QVariant key = box->keyValue();
    return key.isValid() && !key.isNull() ? key.toString().trimmed() : QString();
}

} // namespace

CriteriaPanel::CriteriaPanel(QObject *parent)
    : QObject(parent)
{
}

// The length given here counts only while the code length in force is zero or less.
CriteriaPanel &CriteriaPanel::setCodeFill(CodeFill fill, int lengthWhenUnset)
{
    m_codeFill = fill;
    m_lengthWhenUnset = lengthWhenUnset;
    return *this;
}

// Fixes length and padding flag for this panel, in place of the data module's settings. A codelen
// of 0 still falls back to the length given to setCodeFill.
CriteriaPanel &CriteriaPanel::setCodeRule(int codelen, bool lauto)
{
    m_codeRule = std::make_pair(codelen, lauto);
    return *this;
}

int CriteriaPanel::codeLength() const
{
    // With a rule of 6 the result is 6; with a rule of 0 and a fallback of 8 it is 8.
    const int codelen = m_codeRule ? m_codeRule->first : dataform().syscscodelen();
    return codelen > 0 ? codelen : m_lengthWhenUnset;
}

QString CriteriaPanel::filledCode(const QString &typed) const
{
    // Read at each fill: the office may change its number length while the window is open.
    const bool lauto = m_codeFill == CodeFill::Always || (m_codeRule ? m_codeRule->second : dataform().syscsLauto());
    // CodeFill::Always turns the flag on whatever the rule says; otherwise the panel's own rule
    // decides, and without one the data module.
    return CodeZeroPad(typed, codeLength(), lauto);
}

CriteriaPanel::Range CriteriaPanel::makeCodeRange(FormBuilder &b, const QString &fromName, const QString &toName)
{
    // A braced list is evaluated left to right, so the "from" box is created before the "to" box.
    m_codes = {b.make<QLineEdit>(fromName), b.make<QLineEdit>(toName)};
    for (QLineEdit *box : {m_codes.from, m_codes.to})
        box->installEventFilter(this);
    return m_codes;
}

CriteriaPanel::Range CriteriaPanel::codeRange(FormBuilder &b, const QString &caption, int span)
{
    const Range r = makeCodeRange(b);
    b.place(caption, b.cell({r.from, b.label(u"到"_s), r.to}, -1), span);
    return r;
}

// Lays the two boxes out as separate caption and editor pairs, where codeRange puts both into one
// cell.
CriteriaPanel::Range CriteriaPanel::codePairs(FormBuilder &b, const QString &fromCaption)
{
    const Range r = makeCodeRange(b);
    b.place(fromCaption, r.from);
    b.place(u"到"_s, r.to);
    return r;
}

QLineEdit *CriteriaPanel::makeCodeBox(FormBuilder &b, const QString &name)
{
    // With no second box, code2 stays empty in value(), and the loops over boxes() skip it.
    m_codes = {b.make<QLineEdit>(name), nullptr};
    m_codes.from->installEventFilter(this);
    return m_codes.from;
}

CriteriaPanel::Range CriteriaPanel::makeSequenceRange(FormBuilder &b, bool fill, const QString &fromName,
                                                      const QString &toName)
{
    m_sequences = {b.make<QLineEdit>(fromName), b.make<QLineEdit>(toName)};
    // Sequence boxes get no event filter: they are padded only in fill(), and only when this flag
    // is set.
    m_fillSequences = fill;
    for (QLineEdit *box : {m_sequences.from, m_sequences.to})
        box->setMaxLength(kReadingSequenceLength);
    return m_sequences;
}

CriteriaPanel::Range CriteriaPanel::sequenceRange(FormBuilder &b, const QString &caption, int span, bool fill)
{
    const Range r = makeSequenceRange(b, fill);
    b.place(caption, b.cell({r.from, b.label(u"到"_s), r.to}, -1), span);
    return r;
}

CriteriaPanel::Range CriteriaPanel::sequencePairs(FormBuilder &b, const QString &fromCaption, bool fill)
{
    const Range r = makeSequenceRange(b, fill);
    b.place(fromCaption, r.from);
    b.place(u"到"_s, r.to);
    return r;
}

QLineEdit *CriteriaPanel::makeSequenceBox(FormBuilder &b, bool fill, const QString &name)
{
    m_sequences = {b.make<QLineEdit>(name), nullptr};
    m_fillSequences = fill;
    m_sequences.from->setMaxLength(kReadingSequenceLength);
    return m_sequences.from;
}

CriteriaPanel::Dates CriteriaPanel::makeDateRange(FormBuilder &b, const QString &tickName, const QString &tickText,
                                                  const QString &fromName, const QString &toName)
{
    // Made in the order the operator tabs through them.
    m_dates = {};
    // Without a tick name the tick stays null, and value() then takes the dates unconditionally.
    if (!tickName.isEmpty())
        m_dates.tick = b.makeCheck<QCheckBox>(tickName, tickText);
    m_dates.from = b.make<QDateEdit>(fromName);
    m_dates.to = b.make<QDateEdit>(toName);
    for (QDateEdit *date : {m_dates.from, m_dates.to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    if (m_dates.tick)
        tickEnables(m_dates.tick, {m_dates.from, m_dates.to});
    return m_dates;
}

CriteriaPanel::Dates CriteriaPanel::dateRange(FormBuilder &b, const QString &tickName, const QString &tickText,
                                              int span)
{
    const Dates d = makeDateRange(b, tickName, tickText);
    QWidget *dates = b.cell({d.from, b.label(u"到"_s), d.to}, -1);
    // The tick box stands where the caption would be, so its own text labels the dates.
    if (d.tick)
        b.place(d.tick, dates, span);
    else
        b.place(QString(), dates, span);
    return d;
}

CriteriaPanel::Dates CriteriaPanel::datePairs(FormBuilder &b, const QString &tickName, const QString &tickText,
                                              const QString &fromCaption)
{
    const Dates d = makeDateRange(b, tickName, tickText);
    if (d.tick)
        b.addWide(d.tick);
    b.place(fromCaption, d.from);
    b.place(u"到"_s, d.to);
    return d;
}

CriteriaPanel::Period CriteriaPanel::makePeriod(FormBuilder &b, bool twoDigitMonths, const QString &yearName,
                                                const QString &monthName)
{
    m_period.year = b.make<QSpinBox>(yearName);
    m_period.year->setRange(1999, 2050);
    m_period.month = b.make<QComboBox>(monthName);
    // The format changes only what is shown: value() converts the text in base 10, so "08" and "8"
    // both give month 8.
    for (int m = 1; m <= 12; ++m)
        m_period.month->addItem(twoDigitMonths ? QString::number(m).rightJustified(2, u'0') : QString::number(m));
    return m_period;
}

QWidget *CriteriaPanel::periodCell(FormBuilder &b, const Period &period)
{
    return b.cell({period.year, b.label(u"年"_s), period.month, b.label(u"月"_s)}, -1);
}

QLineEdit *CriteriaPanel::text(FormBuilder &b, const QString &name, const QString &caption, int span)
{
    auto *box = b.add<QLineEdit>(name, caption, span);
    addText(box);
    return box;
}

// Also takes a box made elsewhere. value() files its text under the object name, so each
// registered box needs a name of its own.
void CriteriaPanel::addText(QLineEdit *box)
{
    m_texts.append(box);
}

DbLookupComboBox *CriteriaPanel::lookup(FormBuilder &b, const QString &name, const QString &caption, DataSet *list,
                                        const QString &keyField, const QString &listFields, int span)
{
    DbLookupComboBox *box = b.lookup(name, caption, list, keyField, listFields, span);
    addLookup(box);
    return box;
}

DbLookupComboBox *CriteriaPanel::tickedLookup(FormBuilder &b, QCheckBox *&tick, const QString &tickName,
                                              const QString &text, const QString &boxName, DataSet *list,
                                              const QString &keyField, const QString &listFields, int span)
{
    // The builder sets `tick` through the reference, so it must run before addLookup reads the
    // tick's state.
    DbLookupComboBox *box = b.tickedLookup(tick, tickName, text, boxName, list, keyField, listFields, span);
    addLookup(box, tick);
    return box;
}

void CriteriaPanel::addLookup(DbLookupComboBox *box, QCheckBox *tick)
{
    m_lookups.append({box, tick});
    if (tick) {
        // toggled reports only later changes, so the present state is applied first.
        box->setEnabled(tick->isChecked());
        connect(tick, &QCheckBox::toggled, box, &QWidget::setEnabled);
    }
}

// Nothing happens when the area changes; the list is narrowed on the next entry into the books
// box, by the area chosen then.
void CriteriaPanel::booksFollowArea(DbLookupComboBox *books, DbLookupComboBox *area)
{
    m_books = books;
    m_area = area;
    books->installEventFilter(this);
}

void CriteriaPanel::tickEnables(QCheckBox *tick, std::initializer_list<QWidget *> controls)
{
    for (QWidget *control : controls) {
        control->setEnabled(tick->isChecked());
        connect(tick, &QCheckBox::toggled, control, &QWidget::setEnabled);
    }
}

void CriteriaPanel::open()
{
    // The office's own length only: a number of another length may still be typed while none is set.
    // A box the window has given a length of its own keeps it.
    const int codelen = m_codeRule ? m_codeRule->first : dataform().syscscodelen();
    if (codelen > 0) {
        // A maximum still at Qt's default marks a box that was given no length of its own.
        for (QLineEdit *box : boxes(m_codes))
            if (box->maxLength() == kUnlimitedLength)
                box->setMaxLength(codelen);
    }
    // Both date boxes are made together, so testing one covers the other.
    if (m_dates.from) {
        m_dates.from->setDate(Clock::today());
        m_dates.to->setDate(Clock::today());
    }
}

void CriteriaPanel::fill()
{
    // Codes are padded here as well, because a search started from the keyboard may leave the
    // focus in the box, and then no FocusOut has come. The padded text is written back, so the
    // operator sees what is searched for.
    for (QLineEdit *box : boxes(m_codes))
        box->setText(filledCode(box->text()));
    if (m_fillSequences) {
        for (QLineEdit *box : boxes(m_sequences))
            box->setText(SequenceZeroPad(box->text()));
    }
}

// Reads the boxes as they stand, without padding; take() is the call that pads first.
SearchCriteria CriteriaPanel::value() const
{
    SearchCriteria c;
    const auto typed = [](const QLineEdit *box) { return box ? box->text().trimmed() : QString(); };
    c.code1 = typed(m_codes.from);
    c.code2 = typed(m_codes.to);
    c.zbxh1 = typed(m_sequences.from);
    c.zbxh2 = typed(m_sequences.to);
    // With the tick off, date1 and date2 keep the values a new SearchCriteria has, although the
    // boxes still show dates.
    if (m_dates.from && (!m_dates.tick || m_dates.tick->isChecked())) {
        c.date1 = m_dates.from->date();
        c.date2 = m_dates.to->date();
    }
    if (m_period.year) {
        c.year = m_period.year->value();
        c.month = m_period.month->currentText().trimmed().toInt();
    }
    for (const QLineEdit *box : m_texts)
        c.texts.insert(box->objectName(), box->text().trimmed());
    // An unticked lookup still gets an entry, with an empty key, even if its box shows a choice.
    for (const Lookup &l : m_lookups)
        c.keys.insert(l.box->objectName(), l.tick && !l.tick->isChecked() ? QString() : trimmedKey(l.box));
    return c;
}

SearchCriteria CriteriaPanel::take()
{
    // Must come before value(), which would otherwise return the numbers as typed.
    fill();
    return value();
}

bool CriteriaPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_codes.from || watched == m_codes.to)) {
        auto *box = static_cast<QLineEdit *>(watched);
        box->setText(filledCode(box->text()));
    } else if (event->type() == QEvent::FocusIn && watched == m_books) {
        // Without a list there is nothing to narrow. An empty area lifts the filter, so the books
        // of all areas can be chosen again.
        if (DataSet *view = m_books->listDataSet()) {
            const QString area = trimmedKey(m_area);
            if (area.isEmpty())
                view->setFiltered(false);
            else
                narrowBooksToArea(view, area);
        }
    }
    // The base answers false, so the box still handles its own focus event after the work above.
    return QObject::eventFilter(watched, event);
}

} // namespace tapbill
