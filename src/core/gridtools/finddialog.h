#pragma once

#include "platform/data/dataset.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tapbill {

class DataGrid;

// The universal find ("万能查找"): moves a grid's data set to the first row, from the top or from the
// row below the current one, whose column contains (or, with 全字匹配, equals) a text; with 过滤查询
// ticked a search from the top first narrows the data set with a filter (which shows only on a data
// set whose filtering is switched on). Texts are compared case-sensitively and literally: quotes and
// wildcard characters in the search text stand for themselves.
class TFindPublicForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFindPublicForm(QWidget *parent = nullptr);

    // Offers the grid's visible columns; starts from the text and column index handed in.
    void prepare(DataGrid *grid, const QString &text, int column);
    // The text and column index of the last search (handed back to the window).
    QString searchText() const { return m_text; }
    int columnIndex() const { return m_column; }

    // Searches: direction 0 from the first row, 1 from the row below the current one. True when a row
    // was found (the data set stands on it); otherwise the data set is back where it was and the
    // operator has been told.
    bool find(int direction);

    QLineEdit *edtName;
    QComboBox *edtCaption;
    QComboBox *edtField;
    QComboBox *edtDirection;
    QCheckBox *checkAll;
    QCheckBox *CHKfiter;
    QPushButton *bbFind;
    QPushButton *bbFindDown;
    QPushButton *bbNo;
    QPushButton *bbClear;

public slots:
    void bbFindClick();
    void bbFindDownClick();
    void bbNoClick();
    void bbClearClick();

private:
    QPointer<DataGrid> m_grid;
    QPointer<DataSet> m_dataSet;
    QString m_text;
    int m_column = -1;
};

// Shows the find dialog for `grid` modally; `text` and `column` carry the window's last search in and
// out (a window starts with an empty text and column 0).
void FindInGrid(DataGrid *grid, QString &text, int &column);

} // namespace tapbill
