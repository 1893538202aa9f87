#pragma once

#include "core/rules/search_criteria.h"

#include <QList>
#include <QObject>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace tapbill {

class DataSet;
class DbLookupComboBox;
class FormBuilder;

// The criteria of a search window: makes their boxes on the window's FormBuilder, keeps them behaving
// alike in every window, and reads them into a SearchCriteria for the services' statement builders.
//
//     CriteriaPanel *criteria = new CriteriaPanel(this);
//     FormBuilder range = ...group(u"GroupBox1"_s, u"查询范围"_s, 2);
//     code = criteria->codeRange(range, u"用户编号:从"_s, 2);       // code1 到 code2, filled on leaving
//     dates = criteria->dateRange(range, u"CheckBox1"_s, u"抄表日期:"_s); // the tick enables both dates
//     hm = criteria->text(range, u"hm"_s, u"户名"_s);
//     rate = criteria->tickedLookup(other, cxCheckBox1, u"cxCheckBox1"_s, u"用水性质"_s, u"rate"_s, ...);
//     ...
//     void FormCreate() { ...; criteria->open(); }            // number length and today's dates
//     void search() { const SearchCriteria c = criteria->take(); ... }
//
// Every make* call makes and wires controls without placing them, for windows whose layout differs;
// the calls without "make" place them the usual way as well.
class CriteriaPanel : public QObject
{
    Q_OBJECT
public:
    // Whether customer numbers are zero-filled as the office's settings say or always.
    enum class CodeFill { AsOfficeSays, Always };

    struct Range
    {
        QLineEdit *from = nullptr;
        QLineEdit *to = nullptr;
    };
    struct Dates
    {
        QCheckBox *tick = nullptr; // null: the range is always asked
        QDateEdit *from = nullptr;
        QDateEdit *to = nullptr;
    };
    struct Period
    {
        QSpinBox *year = nullptr;
        QComboBox *month = nullptr;
    };

    explicit CriteriaPanel(QObject *parent);

    // --- settings
    // `lengthWhenUnset`: the number length used while the office has set none (0: no fill then).
    CriteriaPanel &setCodeFill(CodeFill fill, int lengthWhenUnset = 0);
    // A fixed number length and fill setting instead of the office's (a window without a database).
    CriteriaPanel &setCodeRule(int codelen, bool lauto);

    // --- the customer-number range: filled on leaving either box and when the criteria are taken
    Range makeCodeRange(FormBuilder &b, const QString &fromName = QStringLiteral("code1"),
                        const QString &toName = QStringLiteral("code2"));
    // Both boxes in one cell after `caption`: from 到 to.
    Range codeRange(FormBuilder &b, const QString &caption, int span = 1);
    // Each box a pair of its own: `fromCaption` from, 到 to.
    Range codePairs(FormBuilder &b, const QString &fromCaption);
    // One number instead of a range (the range's `to` stays null), likewise filled.
    QLineEdit *makeCodeBox(FormBuilder &b, const QString &name = QStringLiteral("code1"));

    // --- the reading-sequence range: ten characters at most, right-filled with '0' when the criteria
    // are taken (`fill` false: passed on as typed)
    Range makeSequenceRange(FormBuilder &b, bool fill = true, const QString &fromName = QStringLiteral("zbxh1"),
                            const QString &toName = QStringLiteral("zbxh2"));
    Range sequenceRange(FormBuilder &b, const QString &caption, int span = 1, bool fill = true);
    Range sequencePairs(FormBuilder &b, const QString &fromCaption, bool fill = true);
    // One sequence instead of a range, likewise filled.
    QLineEdit *makeSequenceBox(FormBuilder &b, bool fill = true, const QString &name = QStringLiteral("zbxh1"));

    // --- a date range; with a tick (tickName not empty) asked only while it is on, the dates disabled
    // until then
    Dates makeDateRange(FormBuilder &b, const QString &tickName, const QString &tickText,
                        const QString &fromName = QStringLiteral("rq1"), const QString &toName = QStringLiteral("rq2"));
    // The tick in the caption's place, the dates beside it: from 到 to.
    Dates dateRange(FormBuilder &b, const QString &tickName, const QString &tickText, int span = 1);
    // The tick on a row of its own (when there is one), then each date a pair: `fromCaption` from, 到 to.
    Dates datePairs(FormBuilder &b, const QString &tickName, const QString &tickText,
                    const QString &fromCaption = QStringLiteral("从"));

    // --- the billing period: a year box (1999-2050) and the twelve months
    Period makePeriod(FormBuilder &b, bool twoDigitMonths = false, const QString &yearName = QStringLiteral("cyear"),
                      const QString &monthName = QStringLiteral("cmonth"));
    // The period's boxes in one cell: year 年 month 月.
    QWidget *periodCell(FormBuilder &b, const Period &period);

    // --- typed texts and look-ups, read by their control names
    QLineEdit *text(FormBuilder &b, const QString &name, const QString &caption, int span = 1);
    void addText(QLineEdit *box);
    DbLookupComboBox *lookup(FormBuilder &b, const QString &name, const QString &caption, DataSet *list,
                             const QString &keyField, const QString &listFields, int span = 1);
    // A look-up asked only while its tick is on; the tick enables it.
    DbLookupComboBox *tickedLookup(FormBuilder &b, QCheckBox *&tick, const QString &tickName, const QString &text,
                                   const QString &boxName, DataSet *list, const QString &keyField,
                                   const QString &listFields, int span = 1);
    // A look-up made elsewhere, asked while `tick` is on (null: always); the tick enables it.
    void addLookup(DbLookupComboBox *box, QCheckBox *tick = nullptr);

    // The book look-up `books` lists, whenever the operator enters it, only the books of the area chosen
    // in `area`, and every book again while no area is chosen. Its list is the window's own view of the
    // books, so that other windows keep the whole list.
    void booksFollowArea(DbLookupComboBox *books, DbLookupComboBox *area);

    // A tick that enables other controls (those of a criterion the window reads itself).
    static void tickEnables(QCheckBox *tick, std::initializer_list<QWidget *> controls);

    // --- use
    // When the window opens: the customer-number boxes take the office's number length, the dates
    // today's date.
    void open();
    // Fills the numbers and sequences in their boxes, as they are searched.
    void fill();
    // The criteria as the boxes stand now.
    SearchCriteria value() const;
    // fill(), then value(): what a search asks for.
    SearchCriteria take();

    // The office's customer-number fill of one text, as this panel does it.
    QString filledCode(const QString &typed) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Lookup
    {
        DbLookupComboBox *box;
        QCheckBox *tick;
    };
    int codeLength() const;

    CodeFill m_codeFill = CodeFill::AsOfficeSays;
    int m_lengthWhenUnset = 0;
    std::optional<std::pair<int, bool>> m_codeRule;
    Range m_codes;
    Range m_sequences;
    bool m_fillSequences = true;
    Dates m_dates;
    Period m_period;
    QList<QLineEdit *> m_texts;
    QList<Lookup> m_lookups;
    DbLookupComboBox *m_books = nullptr;
    DbLookupComboBox *m_area = nullptr;
};

} // namespace tapbill
