#pragma once

// The analysis windows that show one result grid: criteria on the left, the grid on the right, and
// printing of the rows through one template. A member builds its criteria in addCriteria, says how its
// rows are read (a procedure or a statement) and which template variables describe its criteria.

#include "core/forms/toolwindow.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;

namespace tapbill {

class CriteriaPanel;
class DbLookupComboBox;
class FormBuilder;

class TAnalysisForm : public ToolWindow
{
    Q_OBJECT
public:
    TAnalysisForm(const QString &caption, const QString &dataSetName, const QString &templateFile,
                  QWidget *parent = nullptr);
    ~TAnalysisForm() override;

    QPushButton *cmd_run = nullptr;
    QToolButton *SpeedButton1 = nullptr; // 打印预览
    QToolButton *SpeedButton2 = nullptr; // 打印
    QToolButton *SpeedButton4 = nullptr; // 报表设计
    QToolButton *SpeedButton3 = nullptr; // 返回(&H)
    QWidget *criteriaPanel = nullptr;
    QSplitter *splitter = nullptr;
    DataSet *result = nullptr;           // the rows of the last run

    // The window's own view of a shared list, by list name.
    DataSet *list(const QString &name) const { return m_lists.value(name); }
    // A list box's code, or Null when its shown text is empty; a text box's text, or Null when empty.
    static QVariant criterion(const DbLookupComboBox *box);
    static QVariant criterion(const QLineEdit *box);
    // A month box's text as 1-12, with or without a leading zero; nullopt otherwise.
    static std::optional<int> monthOf(const QComboBox *box);
    // The month box "1" to "12" holding this month as "mm"; the year box 1999-2050 at this year.
    static QComboBox *makeMonthBox(FormBuilder &b, const QString &name, const QString &caption);
    static QSpinBox *makeYearBox(FormBuilder &b, const QString &name, const QString &caption);

    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void cmd_runClick();
    // The heading of the last run, its rows and the template; false before a run.
    bool PrepareReport();
    bool prepareReport() override { return PrepareReport(); }

protected:
    // --- hooks
    virtual void addCriteria(FormBuilder &builder) = 0;
    // Checks and normalises the criteria; false when the run must not start (the member told why).
    virtual bool acceptCriteria() { return true; }
    // A procedure's name with its arguments by position, or a statement with its values.
    virtual bool procedureCall(QString &, QVariantList &) { return false; }
    virtual bool statement(QString &, QVariantMap &) { return false; }
    virtual void afterOpen() {}
    virtual QList<QPair<QString, QVariant>> criteriaVariables() = 0;

    // Helpers for members.
    // A list box bound later with bindBox.
    static DbLookupComboBox *lookupBox(FormBuilder &b, const QString &name, const QString &caption);
    DataSet *ownList(const QString &name, DataSet *shared);
    // A lookup box over the window's own view of a shared list.
    void bindBox(DbLookupComboBox *box, const QString &name, DataSet *shared, const QString &key,
                 const QString &shown);
    // The criteria's boxes: made by the members through it, set up when the window opens.
    CriteriaPanel *criteria() const { return m_criteria; }
    // The customer-number range in its group 用户编号: 从 code1, 到 code2.
    void addCodeRange(FormBuilder &b, QLineEdit *&from, QLineEdit *&to);
    // Typed customer numbers: left-filled with '0' to the office's number length (by its fill setting,
    // or always where the member sets the panel so), an empty 到 taking 从.
    void fillCodes();
    // The book box offers the chosen area's books while it has the focus.
    void narrowBooks(DbLookupComboBox *area, DbLookupComboBox *books);
    bool eventFilter(QObject *watched, QEvent *event) override;

    DataGrid *grid() const { return DBGridEh1; }

private:
    CriteriaPanel *m_criteria;
    QLineEdit *m_codeTo = nullptr;
    QString m_templateFile;
    QMap<QString, DataSet *> m_lists;
    DbLookupComboBox *m_area = nullptr;
    DbLookupComboBox *m_books = nullptr;
    std::optional<QList<QPair<QString, QVariant>>> m_runVariables;
};

// An analysis that chooses customers by number range, master meter, area, book, class and calibre, the
// same boxes in the same order, bound to the same lists and printed under the same names.
class TCustomerAnalysisForm : public TAnalysisForm
{
    Q_OBJECT
public:
    using TAnalysisForm::TAnalysisForm;

    QLineEdit *code1 = nullptr;
    QLineEdit *code2 = nullptr;
    DbLookupComboBox *zbbh = nullptr;
    DbLookupComboBox *qhbh = nullptr;
    DbLookupComboBox *cbch = nullptr;
    DbLookupComboBox *yslb = nullptr;
    DbLookupComboBox *sbxh = nullptr;

    void FormCreate() override;

protected:
    // The number range and the five list boxes, placed where the member's criteria call it.
    void addCustomerCriteria(FormBuilder &b);
    // The chosen criteria as conditions on the columns of the same names (behind `alias`, e.g. "b."),
    // every value bound; both bounds of the range once either is filled.
    void appendCustomerConditions(QString &sql, QVariantMap &params, const QString &alias = {}) const;
    // The template variables describing the customer criteria.
    QList<QPair<QString, QVariant>> customerVariables() const;
};

} // namespace tapbill
