/*
 * Lets the operator build a filter for a grid from rows of column, comparison and value, and sets
 * it on the grid's data set. prepare() must run before the dialog is shown: it takes the data set
 * and fills the column boxes together with a hidden, parallel list of field names. Changing a
 * column runs columnRule(), which swaps text box and date picker, and picking a date runs
 * dateRule(), which writes it into the text box. The conditions are therefore read from the text
 * boxes alone, by expression(), when bbYes is clicked.
 */
#include "core/gridtools/filterdialog.h"

#include "core/gridtools/gridfilter.h"
#include "platform/data/clock.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {
// Titles and operators are parallel lists, so index 2 is 大于等于 in one and >= in the other.
// expression() casts the chosen index straight to gridfilter::Comparison, so a reordering here has
// to match that enumeration too.
const QStringList ComparisonTitles{u"等于"_s, u"不等于"_s, u"大于等于"_s, u"小于等于"_s, u"大于"_s, u"小于"_s};
const QStringList ComparisonOperators{u" like "_s, u"<>"_s, u">="_s, u"<="_s, u">"_s, u"<"_s};
const QStringList ConnectiveTitles{u"并且"_s, u"或者"_s};
const QStringList ConnectiveOperators{u" and "_s, u" or "_s};
} // namespace

TFilterPublicForm::TFilterPublicForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"万能过滤"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"列名"_s, this), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(u"比较关系"_s, this), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(u"比较值"_s, this), 0, 3, Qt::AlignCenter);
    for (int i = 0; i < RowCount; ++i) {
        const QString n = QString::number(i + 1);
        auto *column = new QComboBox(this);
        column->setObjectName(u"edtRow"_s + n);
        column->setMinimumWidth(130);
        auto *comparison = new QComboBox(this);
        comparison->setObjectName(u"edtComp"_s + n);
        comparison->addItems(ComparisonTitles);
        auto *value = new QLineEdit(this);
        value->setObjectName(u"edtValue"_s + n);
        // Text box and date picker share one grid cell, and columnRule() shows one of them at a
        // time.
        auto *valueCell = new QWidget(this);
        auto *date = new QDateEdit(valueCell);
        date->setObjectName(u"edtDate"_s + n);
        date->setDisplayFormat(u"yyyy-MM-dd"_s);
        date->setCalendarPopup(true);
        date->hide();
        auto *cellLayout = new QHBoxLayout(valueCell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->addWidget(value);
        cellLayout->addWidget(date);
        valueCell->setMinimumWidth(140);
        m_column[size_t(i)] = column;
        m_comparison[size_t(i)] = comparison;
        m_value[size_t(i)] = value;
        m_date[size_t(i)] = date;
        // The first row has nothing before it to be joined to, so it gets no connective box; code
        // that walks all rows tests the pointer for that reason.
        if (i > 0) {
            auto *connective = new QComboBox(this);
            connective->setObjectName(u"edtAnd"_s + n);
            connective->addItems(ConnectiveTitles);
            m_connective[size_t(i)] = connective;
            grid->addWidget(connective, i + 1, 0);
        }
        grid->addWidget(column, i + 1, 1);
        grid->addWidget(comparison, i + 1, 2);
        grid->addWidget(valueCell, i + 1, 3);
        // The row number is captured by value, so each row's signals keep their own index after
        // the loop has moved on.
        connect(column, &QComboBox::currentIndexChanged, this, [this, i] { columnRule(i); });
        connect(date, &QDateEdit::dateChanged, this, [this, i] {
            if (!m_settingDate)
                dateRule(i);
        });
    }
    // The named members point to the same widgets as the arrays, counted from 1: edtRow1 is
    // m_column[0]. The connectives start at edtAnd2, which is m_connective[1].
    edtRow1 = m_column[0], edtRow2 = m_column[1], edtRow3 = m_column[2];
    edtRow4 = m_column[3], edtRow5 = m_column[4], edtRow6 = m_column[5];
    edtComp1 = m_comparison[0], edtComp2 = m_comparison[1], edtComp3 = m_comparison[2];
    edtComp4 = m_comparison[3], edtComp5 = m_comparison[4], edtComp6 = m_comparison[5];
    edtValue1 = m_value[0], edtValue2 = m_value[1], edtValue3 = m_value[2];
    edtValue4 = m_value[3], edtValue5 = m_value[4], edtValue6 = m_value[5];
    edtDate1 = m_date[0], edtDate2 = m_date[1], edtDate3 = m_date[2];
    edtDate4 = m_date[3], edtDate5 = m_date[4], edtDate6 = m_date[5];
    edtAnd2 = m_connective[1], edtAnd3 = m_connective[2], edtAnd4 = m_connective[3];
    edtAnd5 = m_connective[4], edtAnd6 = m_connective[5];

    // Never shown: it holds the field names in the order of the titles in the column boxes, and
    // fieldOf() looks them up by index.
    edtFieldValue = new QComboBox(this);
    edtFieldValue->setObjectName(u"edtFieldValue"_s);
    edtFieldValue->hide();
    edtCompValue = new QComboBox(this);
    edtCompValue->setObjectName(u"edtCompValue"_s);
    edtCompValue->addItems(ComparisonOperators);
    edtCompValue->hide();
    edtAndValue = new QComboBox(this);
    edtAndValue->setObjectName(u"edtAndValue"_s);
    edtAndValue->addItems(ConnectiveOperators);
    edtAndValue->hide();

    bbYes = new QPushButton(u"确 定(&Y)"_s, this);
    bbYes->setObjectName(u"bbYes"_s);
    bbYes->setDefault(true);
    bbClear = new QPushButton(u"清 除(&C)"_s, this);
    bbClear->setObjectName(u"bbClear"_s);
    bbNo = new QPushButton(u"取 消(&X)"_s, this);
    bbNo->setObjectName(u"bbNo"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbYes);
    buttons->addWidget(bbClear);
    buttons->addWidget(bbNo);

    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);

    connect(bbYes, &QPushButton::clicked, this, &TFilterPublicForm::bbYesClick);
    connect(bbClear, &QPushButton::clicked, this, &TFilterPublicForm::bbClearClick);
    connect(bbNo, &QPushButton::clicked, this, &TFilterPublicForm::bbNoClick);
}

void TFilterPublicForm::prepare(DataGrid *grid)
{
    m_grid = grid;
    m_dataSet = grid ? grid->dataSet() : nullptr;
    edtFieldValue->clear();
    QStringList titles;
    if (grid) {
        for (int c : grid->visibleColumns()) {
            // A title and its field name are added in the same pass, which keeps their indexes
            // equal. A title such as A|B is listed as A-B.
            titles.append(grid->columnTitle(c).replace(u'|', u'-'));
            edtFieldValue->addItem(grid->column(c).fieldName);
        }
    }
    for (int i = 0; i < RowCount; ++i) {
        QComboBox *column = m_column[size_t(i)];
        // Without the blocker, clearing and refilling the box would run columnRule() on
        // half-filled lists. The loop below then runs it once for each row, when all the boxes are
        // ready.
        const QSignalBlocker block(column);
        column->clear();
        column->addItems(titles);
        column->setCurrentIndex(titles.isEmpty() ? -1 : 0);
        m_comparison[size_t(i)]->setCurrentIndex(0);
        if (m_connective[size_t(i)])
            m_connective[size_t(i)]->setCurrentIndex(0);
    }
    // Every row starts on the first column; the column rule gives a date column its date picker.
    for (int i = 0; i < RowCount; ++i)
        columnRule(i);
}

// Translates the row's chosen title into a field name by its index. The answer is empty when
// nothing is chosen, as in a grid without visible columns.
QString TFilterPublicForm::fieldOf(int row) const
{
    const int index = m_column[size_t(row)]->currentIndex();
    return index >= 0 && index < edtFieldValue->count() ? edtFieldValue->itemText(index) : QString();
}

void TFilterPublicForm::columnRule(int row)
{
    QDateEdit *date = m_date[size_t(row)];
    QLineEdit *value = m_value[size_t(row)];
    // setDate() emits dateChanged when the date differs. The flag keeps that from reaching
    // dateRule(), which would write today's date into the text box and so turn an untouched row
    // into a condition.
    m_settingDate = true;
    date->setDate(Clock::today());
    m_settingDate = false;
    const Field *field = m_dataSet ? m_dataSet->field(fieldOf(row)) : nullptr;
    const QString kind = FieldKindName(field);
    if (kind == u"Date") {
        value->hide();
        date->show();
        return;
    }
    date->hide();
    value->show();
    if (kind == u"Str")
        m_comparison[size_t(row)]->setCurrentIndex(0);
    else
        m_comparison[size_t(row)]->setEnabled(true);
}

// Copies the picked date into the hidden text box, where expression() looks for it, in the form
// yyyy-MM-dd, such as 2024-03-05.
void TFilterPublicForm::dateRule(int row)
{
    QLineEdit *value = m_value[size_t(row)];
    value->setText(m_date[size_t(row)]->date().toString(u"yyyy-MM-dd"_s));
    // The last row has no row after it to make ready.
    if (row + 1 >= RowCount)
        return;
    // The next row is made ready for another condition, unless the operator has filled it already.
    const int next = row + 1;
    const bool enable = !value->text().trimmed().isEmpty();
    if (m_value[size_t(next)]->text().trimmed().isEmpty()) {
        // If this changes the chosen column, columnRule() runs for that row and puts its date
        // picker back on today.
        m_column[size_t(next)]->setCurrentIndex(m_column[size_t(next)]->count() > 0 ? 0 : -1);
        m_comparison[size_t(next)]->setCurrentIndex(0);
        // No null test is needed: next is at least 1, and only row 0 lacks a connective box.
        m_connective[size_t(next)]->setCurrentIndex(0);
    }
    m_value[size_t(next)]->setEnabled(enable);
    m_column[size_t(next)]->setEnabled(enable);
    m_comparison[size_t(next)]->setEnabled(enable);
    m_connective[size_t(next)]->setEnabled(enable);
    bbYes->setEnabled(enable);
}

// Collects the filled rows in order and leaves the wording of the filter to
// gridfilter::buildExpression(). Blank or disabled rows are skipped wherever they stand, so
// filling rows 1 and 4 gives two conditions. False means error has the text for the operator, if
// the caller passed one.
bool TFilterPublicForm::expression(QString *expression, QString *error) const
{
    QList<gridfilter::Condition> conditions;
    for (int i = 0; i < RowCount; ++i) {
        const QLineEdit *value = m_value[size_t(i)];
        if (!value->isEnabled() || value->text().trimmed().isEmpty())
            continue;
        const QString field = fieldOf(i);
        if (field.isEmpty()) {
            // Rows are counted from 1 for the operator: i = 2 is reported as row 3.
            if (error)
                *error = QStringLiteral("请选择第%1行的列名！").arg(i + 1);
            return false;
        }
        gridfilter::Condition c;
        c.fieldName = field;
        // The clamp turns the -1 of an empty choice into 0, the first comparison, so the cast
        // stays within the six listed.
        c.comparison = gridfilter::Comparison(std::clamp(m_comparison[size_t(i)]->currentIndex(), 0, 5));
        c.value = value->text();
        // Index 1 is 或者; otherwise, and for the first row, the condition keeps its default
        // connective.
        if (m_connective[size_t(i)] && m_connective[size_t(i)]->currentIndex() == 1)
            c.connective = gridfilter::Connective::Or;
        conditions.append(c);
    }
    return gridfilter::buildExpression(m_dataSet, conditions, expression, error);
}

// Closes the dialog only when the filter has been accepted. A row without a column, or a filter
// the data set refuses, brings a warning and leaves the entries in place to be corrected.
void TFilterPublicForm::bbYesClick()
{
    DataSet *ds = m_dataSet;
    if (!ds) {
        reject();
        return;
    }
    QString e, error;
    if (!expression(&e, &error)) {
        showWarning(this, error);
        return;
    }
    if (!ds->setFilter(e)) {
        showWarning(this, QStringLiteral("过滤条件不能执行：%1").arg(ds->lastError()));
        return;
    }
    // An empty expression replaces the filter text but leaves the filter switch as it was.
    if (!e.trimmed().isEmpty())
        ds->setFiltered(true);
    accept();
}

// Takes effect on the data set at once, without waiting for bbYes, and closing with bbNo
// afterwards does not bring the old filter back. The dialog stays open, and the chosen columns and
// comparisons are kept.
void TFilterPublicForm::bbClearClick()
{
    if (m_dataSet)
        m_dataSet->setFilter(QString());
    for (QLineEdit *value : m_value)
        value->clear();
    bbYes->setEnabled(true);
}

void TFilterPublicForm::bbNoClick() { reject(); }

// Runs the dialog modally over the grid's window and returns when it closes; the filter has by
// then been set by the dialog itself. With a null grid there is no data set, and bbYes merely
// closes the dialog as rejected.
void FilterGrid(DataGrid *grid)
{
    TFilterPublicForm dialog(grid ? grid->window() : nullptr);
    dialog.prepare(grid);
    dialog.exec();
}

} // namespace tapbill
