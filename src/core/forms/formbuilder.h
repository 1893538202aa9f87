#pragma once

#include "platform/widgets/dbeditors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QList>
#include <QString>

#include <initializer_list>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;

namespace tapbill {

class DataSet;
class DataSource;

// Lays out a window's captioned controls: rows of caption/editor pairs in a grid, `columns()` pairs to a
// row, each control named (member and object name) and, when the builder has a data source, bound to
// the field of that name. A caption is a QLabel whose buddy is its editor, named prefix + field
// ("lbl_dz" for the field dz) unless a name is given; the editors' columns share the spare width.
//
//     FormBuilder b(area, main_dbf, 2);               // two pairs to a row, bound to main_dbf
//     dz = b.add<DbEdit>(u"dz"_s, u"地址"_s, 2);        // a whole row: its editor spans both pairs
//     czrq = b.add<DbDateEdit>(u"czrq"_s, u"初装日期"_s);
//     sbztbh = b.lookup(u"sbztbh"_s, u"用户状态"_s, dm.sbzt, u"ztbh"_s, u"ztmc"_s);
//     zjsbj = b.check(u"zjsbj"_s, u"增值税户"_s);      // a check box carries its own text
//     FormBuilder g = b.group(u"GroupBox_sbzl"_s, u"水表资料"_s, 2); // a group box, laid out the same way
//     sbno = g.make<DbEdit>(u"sbno"_s);                // made, placed later (here: two controls in one cell)
//     fbbz = g.makeCheck(u"fbbz"_s, u"检"_s);
//     g.place(u"表身编号"_s, g.cell({sbno, fbbz}));
//
// Without a data source the controls are unbound (the criteria of a list window): add<QLineEdit>,
// add<QDateEdit>, makeCheck<QCheckBox>, and lookup() gives a criterion box read with keyValue().
// A placement that does not fit the rest of a row starts the next one. Builders are moved, not copied.
class FormBuilder
{
public:
    // Lays out in `area`, which gets a grid layout of its own (it must have none yet).
    explicit FormBuilder(QWidget *area, DataSource *source = nullptr, int columns = 1);
    // Continues on the grid layout of an area, below what it holds already.
    explicit FormBuilder(QGridLayout *grid, DataSource *source = nullptr, int columns = 1);
    FormBuilder(FormBuilder &&) noexcept = default;
    FormBuilder &operator=(FormBuilder &&) noexcept = default;
    FormBuilder(const FormBuilder &) = delete;
    FormBuilder &operator=(const FormBuilder &) = delete;

    // --- settings (a group or column made afterwards takes them over)
    // Caption/editor pairs to a row; rows already begun keep their width.
    FormBuilder &setColumns(int columns);
    int columns() const { return m_columns; }
    // How much of the spare width the editor column of pair `pair` takes (1 each by default).
    FormBuilder &setEditorStretch(int pair, int stretch);
    // Captions are named prefix + field; an empty prefix leaves captions without a given name unnamed.
    FormBuilder &setLabelPrefix(const QString &prefix);
    // Where captions (and controls standing in their place) sit in their cells; right by default.
    FormBuilder &setLabelAlignment(Qt::Alignment alignment);
    // The smallest width of the look-up boxes made from now on (0: as the box decides).
    FormBuilder &setLookupWidth(int minimum);

    // --- controls: made, named, bound and placed in one call

    // A control of kind W named `name`, bound to the field `name` (W may be any widget: only data-aware
    // kinds are bound), with its caption; `span` pairs wide.
    template<class W>
    W *add(const QString &name, const QString &caption = {}, int span = 1)
    {
        W *w = make<W>(name);
        place(caption, w, span);
        return w;
    }
    // The same, bound to a field of another name.
    template<class W>
    W *bind(const QString &name, const QString &field, const QString &caption = {}, int span = 1)
    {
        W *w = make<W>(name, field);
        place(caption, w, span);
        return w;
    }
    // A look-up box over `list`: it shows `listFields` ("name", or "code;name" for columns) and stands
    // for the row's `keyField`; bound to the field `name` when the builder has a data source.
    template<class Box = DbLookupComboBox>
    Box *lookup(const QString &name, const QString &caption, DataSet *list, const QString &keyField,
                const QString &listFields, int span = 1)
    {
        Box *box = makeLookup<Box>(name, list, keyField, listFields);
        place(caption, box, span);
        return box;
    }
    // A criterion asked for only while its tick is on: the tick in the caption's place and the look-up
    // beside it, disabled until the window's tick handler enables it. Read it with tickedKey().
    DbLookupComboBox *tickedLookup(QCheckBox *&tick, const QString &tickName, const QString &text,
                                   const QString &boxName, DataSet *list, const QString &keyField,
                                   const QString &listFields, int span = 1)
    {
        tick = makeCheck<QCheckBox>(tickName, text);
        DbLookupComboBox *box = makeLookup(boxName, list, keyField, listFields);
        box->setEnabled(false);
        place(tick, box, span);
        return box;
    }
    // A check box with its own text, in the editor cell of a pair (its caption cell stays empty).
    template<class C = DbCheckBox>
    C *check(const QString &name, const QString &text)
    {
        C *c = makeCheck<C>(name, text);
        place(QString(), c);
        return c;
    }

    // --- controls made now and placed later (inside a cell(), beside another control, ...)
    template<class W>
    W *make(const QString &name, const QString &field = {})
    {
        auto *w = new W(m_area);
        w->setObjectName(name);
        if constexpr (requires(W *x, DataSource *s, const QString &f) {
                          x->setDataSource(s);
                          x->setDataField(f);
                      }) {
            if (m_source) {
                w->setDataSource(m_source);
                w->setDataField(field.isEmpty() ? name : field);
            }
        }
        return w;
    }
    template<class C = DbCheckBox>
    C *makeCheck(const QString &name, const QString &text, const QString &field = {})
    {
        C *c = make<C>(name, field);
        c->setText(text);
        return c;
    }
    template<class Box = DbLookupComboBox>
    Box *makeLookup(const QString &name, DataSet *list, const QString &keyField, const QString &listFields,
                    const QString &field = {})
    {
        auto *box = new Box(m_area);
        box->setObjectName(name);
        box->setListDataSet(list);
        box->setKeyField(keyField);
        box->setListFields(listFields);
        if (m_lookupWidth > 0)
            box->setMinimumWidth(m_lookupWidth);
        // Bound once the list is known, so that the box shows the field's value at once.
        if (m_source) {
            box->setDataSource(m_source);
            box->setDataField(field.isEmpty() ? name : field);
        }
        return box;
    }
    // A caption-like text inside a cell ("年" after a number, "到" between two bounds).
    QLabel *label(const QString &text, const QString &name = {}, QWidget *buddy = nullptr);
    // Several controls sharing one cell, side by side; `stretchPart` takes the spare width (-1: none
    // does, they keep to the left). A caption placed before the cell names itself after, and points
    // at, the cell's first part.
    QFrame *cell(std::initializer_list<QWidget *> parts, int stretchPart = 0);

    // --- placing
    // `editor` with its caption (none: the caption cell stays empty) in the next `span` pairs; returns
    // the caption. A null editor places the caption alone.
    QLabel *place(const QString &caption, QWidget *editor, int span = 1, const QString &labelName = {});
    // A control in the caption's place (a tick that switches the box beside it).
    void place(QWidget *captionControl, QWidget *editor, int span = 1);
    // `widget` over both cells of the next `span` pairs.
    void placeWhole(QWidget *widget, int span = 1);
    // `widget` on a row of its own across every column.
    void addWide(QWidget *widget);
    // Leaves the next `pairs` pairs empty.
    FormBuilder &skip(int pairs = 1);
    // What follows starts a new row.
    FormBuilder &nextRow();
    // The rows below what is placed take the spare height, so that the controls stay together at the top.
    void addStretch();

    // --- areas inside this one (each a row of its own here, laid out by the builder returned)
    // A group box named `name` with `title`, `columns` pairs to a row.
    FormBuilder group(const QString &name, const QString &title, int columns = 1);
    // Columns side by side, each laid out by its own builder (one pair to a row); `stretches` gives
    // each column's share of the spare width, and so their number.
    std::vector<FormBuilder> beside(const QList<int> &stretches);

    QGridLayout *layout() const { return m_grid; }
    QWidget *area() const { return m_area; }
    // The group box this builder lays out (from group()), else nullptr.
    QGroupBox *groupBox() const;
    DataSource *source() const { return m_source; }

    // The caption whose buddy is `editor` (or a cell holding it), else nullptr: hidden with its box.
    static QLabel *captionOf(QWidget *editor);

private:
    FormBuilder(QWidget *area, QGridLayout *grid, const FormBuilder &settingsOf, int columns);
    struct Cell
    {
        int row;
        int pair;
    };
    Cell take(int span);
    int rowsUsed() const;
    QString captionName(QWidget *editor) const;

    QWidget *m_area = nullptr;
    QGridLayout *m_grid = nullptr;
    DataSource *m_source = nullptr;
    int m_columns = 1;
    int m_firstRow = 0; // the grid row where the rows of the present width begin
    int m_next = 0;     // pairs placed (or skipped) since m_firstRow
    QString m_labelPrefix = QStringLiteral("lbl_");
    Qt::Alignment m_labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
    int m_lookupWidth = 0;
};

// The key chosen in a ticked criterion; empty while the tick is off or nothing is chosen. A criterion
// without a tick (null) is always asked.
QString tickedKey(const QCheckBox *tick, const DbLookupComboBox *box);

} // namespace tapbill
