#pragma once

#include "platform/data/dataset.h"

#include <QDialog>
#include <QPointer>

#include <array>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tapbill {

class DataGrid;

// The universal filter ("万能过滤"): up to six conditions "column, comparison, value" joined by 并且/
// 或者 narrow the grid's data set. The first condition with a value takes no connective; text columns
// compare 等于 as "contains" and 不等于 as "does not contain"; numbers and dates compare as such (a
// date column gets a date picker). A condition that does not suit its column, or an expression the
// data set refuses, is reported and the dialog stays open with the old filter in force.
class TFilterPublicForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFilterPublicForm(QWidget *parent = nullptr);

    void prepare(DataGrid *grid);
    // The expression the rows describe now (empty when no row has a value); false with a message
    // when a row cannot be turned into a condition.
    bool expression(QString *expression, QString *error) const;

    static constexpr int RowCount = 6;

    QComboBox *edtRow1, *edtRow2, *edtRow3, *edtRow4, *edtRow5, *edtRow6;
    QComboBox *edtComp1, *edtComp2, *edtComp3, *edtComp4, *edtComp5, *edtComp6;
    QLineEdit *edtValue1, *edtValue2, *edtValue3, *edtValue4, *edtValue5, *edtValue6;
    QDateEdit *edtDate1, *edtDate2, *edtDate3, *edtDate4, *edtDate5, *edtDate6;
    QComboBox *edtAnd2, *edtAnd3, *edtAnd4, *edtAnd5, *edtAnd6;
    QComboBox *edtFieldValue; // field names of the visible columns (not shown)
    QComboBox *edtCompValue;  // the operators of the comparisons (not shown)
    QComboBox *edtAndValue;   // the connectives (not shown)
    QPushButton *bbYes;
    QPushButton *bbClear;
    QPushButton *bbNo;

    // Row i (0-based) of the six.
    QComboBox *rowColumn(int i) const { return m_column[size_t(i)]; }
    QComboBox *rowComparison(int i) const { return m_comparison[size_t(i)]; }
    QLineEdit *rowValue(int i) const { return m_value[size_t(i)]; }
    QDateEdit *rowDate(int i) const { return m_date[size_t(i)]; }
    QComboBox *rowConnective(int i) const { return i > 0 ? m_connective[size_t(i)] : nullptr; }

public slots:
    void bbYesClick();
    void bbClearClick();
    void bbNoClick();

private:
    void columnRule(int row);
    void dateRule(int row);
    QString fieldOf(int row) const;

    QPointer<DataGrid> m_grid;
    QPointer<DataSet> m_dataSet;
    std::array<QComboBox *, RowCount> m_column{};
    std::array<QComboBox *, RowCount> m_comparison{};
    std::array<QLineEdit *, RowCount> m_value{};
    std::array<QDateEdit *, RowCount> m_date{};
    std::array<QComboBox *, RowCount> m_connective{};
    bool m_settingDate = false;
};

// Shows the filter dialog for `grid` modally.
void FilterGrid(DataGrid *grid);

} // namespace tapbill
