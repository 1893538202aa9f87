#pragma once

// The grouped report window that the financial reports and consumption comparisons share: a panel of
// criteria, a box of the window's report kinds, one page with a grid per kind, and printing, designing
// and exporting the chosen kind. A member declares its family (caption, kind list, kinds with their
// sources, columns and templates) and overrides the hooks it needs.

#include "core/forms/toolwindow.h"
#include "platform/data/backgroundopen.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace tapbill {

class CriteriaPanel;
class DbLookupComboBox;
class FormBuilder;

// One grid column of a kind.
struct ReportColumn
{
    enum class Footer { None, Label, Sum, Count };
    QString field;
    QString title;          // "a|b" for a two-level title
    Footer footer = Footer::None;
    QString format;         // display format; empty: the field's own
    bool hidden = false;
    int width = 0;
    bool lookup = false;    // a look-up field the member adds itself (not declared as a data field)

    static ReportColumn plain(const QString &field, const QString &title) { return {field, title}; }
    // The name column that carries "合计" in the footer.
    static ReportColumn label(const QString &field, const QString &title) { return {field, title, Footer::Label}; }
    static ReportColumn sum(const QString &field, const QString &title) { return {field, title, Footer::Sum}; }
    static ReportColumn count(const QString &field, const QString &title) { return {field, title, Footer::Count}; }
    // An amount with its cents, summed in the footer.
    static ReportColumn money(const QString &field, const QString &title, const QString &format = QStringLiteral("0.00"))
    {
        ReportColumn c{field, title, Footer::Sum};
        c.format = format;
        return c;
    }
    static ReportColumn lookupOf(const QString &field, const QString &title)
    {
        ReportColumn c{field, title};
        c.lookup = true;
        return c;
    }
};

// One report kind of a window: its number (the kind list's xh), where its rows come from and how they
// are shown and printed. The page and grid follow from the number (Tab1-Tab6; DBGridEh1, 3, 5, 4, 2, 6).
struct ReportKind
{
    int xh = 0;
    QString dataSet;        // name of the kind's data set ("yshzrate")
    QString procedure;      // a registered procedure; empty when the window builds the query (buildQuery)
    QList<ReportColumn> columns;
    int frozen = 0;         // leading columns that stay when scrolling sideways
    QString templateFile;   // in reports/ beside the program
    int timeoutSeconds = 300;
    QString priceField;     // a unit-price field shown in the operator's price format
    // A second view of another kind's rows: this kind shows and prints the data set of kind `sharesWith`
    // (declared before it), so running either fills both. Without columns of its own it has no page.
    int sharesWith = 0;

    bool hasPage() const { return !(sharesWith && columns.isEmpty()); }

    static ReportKind of(int xh, const QString &dataSet, const QString &procedure, QList<ReportColumn> columns,
                         const QString &templateFile, int frozen = 0, int timeoutSeconds = 300)
    {
        ReportKind k;
        k.xh = xh;
        k.dataSet = dataSet;
        k.procedure = procedure;
        k.columns = std::move(columns);
        k.frozen = frozen;
        k.templateFile = templateFile;
        k.timeoutSeconds = timeoutSeconds;
        return k;
    }
};

// What a member declares.
struct ReportFamily
{
    QString caption;
    int lb = 0;             // the window's rows of the kind list
    bool monthly = false;   // year and month instead of two dates
    bool kindCommands = true; // the hidden per-kind commands cmd_1 .. cmd_6 that the run clicks
    QList<ReportKind> kinds;
};

// The controls exist once FormCreate has run (every opener runs it right after construction).
class TGroupedReportForm : public ToolWindow
{
    Q_OBJECT
public:
    explicit TGroupedReportForm(const ReportFamily &family, QWidget *parent = nullptr);
    ~TGroupedReportForm() override;

    const ReportFamily &family() const { return m_family; }

    // --- criteria
    DbLookupComboBox *zbbh = nullptr;
    DbLookupComboBox *qhbh = nullptr;
    DbLookupComboBox *cbch = nullptr;
    QLineEdit *code1 = nullptr;
    QLineEdit *code2 = nullptr;
    DbLookupComboBox *jffs = nullptr;
    DbLookupComboBox *cby = nullptr;
    DbLookupComboBox *sky = nullptr;
    QDateEdit *rq1 = nullptr;   // daily members
    QDateEdit *rq2 = nullptr;
    QSpinBox *cyear = nullptr;  // monthly members
    QComboBox *cmonth = nullptr;
    DbLookupComboBox *yslb = nullptr;
    DbLookupComboBox *sbxh = nullptr;
    QPushButton *cmd_run = nullptr;
    QWidget *criteriaPanel = nullptr;
    QSplitter *splitter = nullptr;

    // --- top bar
    DbLookupComboBox *repname = nullptr;
    QToolButton *SpeedButton1 = nullptr; // 打印预览
    QToolButton *SpeedButton2 = nullptr; // 打印
    QToolButton *SpeedButton4 = nullptr; // 报表设计
    QToolButton *cmd_out = nullptr;      // 输出
    QToolButton *SpeedButton3 = nullptr; // 返回(&X)

    // --- pages, grids and the commands of the kinds (index = kind number - 1)
    QTabWidget *PageControl2 = nullptr;
    QList<QWidget *> tabs;
    QList<DataGrid *> grids;
    QList<QPushButton *> kindButtons;
    DataGrid *DBGridEh2 = nullptr;
    DataGrid *DBGridEh3 = nullptr;
    DataGrid *DBGridEh4 = nullptr;
    DataGrid *DBGridEh5 = nullptr;
    DataGrid *DBGridEh6 = nullptr;


    // The kind's declaration, data set and grid (nullptr for a kind the window does not have; no grid
    // for a kind without a page).
    const ReportKind *kind(int xh) const;
    DataSet *kindDataSet(int xh) const;
    DataGrid *kindGrid(int xh) const;
    // The window's own views of the shared lists, by list name ("report", "cbch", ...).
    DataSet *list(const QString &name) const { return m_lists.value(name); }

    // The chosen kind number, 0 when none is chosen.
    int chosenKind() const;
    // The criteria as the procedures take them, by position (after normalising the customer numbers).
    virtual QVariantList procedureArguments();
    // A list box's code, or Null when its shown text is empty.
    static QVariant criterion(const DbLookupComboBox *box);
    // A text box's text, or Null when it is empty.
    static QVariant criterion(const QLineEdit *box);
    // The month box as a number 1-12; nullopt when the text is not one.
    std::optional<int> month() const;

    // --- handlers
    void FormCreate() override;
    void FormClose(CloseAction &action) override;
    void repnameClick();
    void cmd_runClick();
    void runKind(int xh); // cmd_1Click .. cmd_6Click
    bool PrepareReport();
    bool prepareReport() override { return PrepareReport(); }
    void cmd_outClick();
    // Fills the customer numbers by the office's setting; an empty 到 takes 从.
    void normaliseCodes();
    // A kind whose rows come from a query built in the window: true with the statement and its values
    // from the criteria as they stand.
    virtual bool buildQuery(int xh, QString &sql, QVariantMap &params);

protected:
    // --- hooks of the members
    // Boxes of the member's own, placed below 水表口径.
    virtual void addCriteria(FormBuilder &builder);
    // Arguments of the member's own, between 水表口径 and 所属总表.
    virtual void extraArguments(QVariantList &args);
    // Work of the member on a kind's rows before they arrive, run off the interface thread with the
    // busy window's progress and 取消 (none by default).
    virtual RowsFinish rowsFinish(int xh);
    // After a kind's rows arrived.
    virtual void afterOpen(int xh, DataSet *dataSet);
    // The template variables describing the criteria, in order (names, not codes).
    virtual QList<QPair<QString, QVariant>> criteriaVariables();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The window's own view of a shared list, kept under `name`.
    DataSet *ownList(const QString &name, DataSet *shared);
    // The kind whose run is asking for its arguments; 0 outside a run.
    int runningKind() const { return m_runningKind; }

private:
    void buildControls();
    void setUpKind(const ReportKind &k);
    // The kind whose data set holds xh's rows (xh itself unless it shares another's).
    int rowsOf(int xh) const;

    ReportFamily m_family;
    CriteriaPanel *m_criteria = nullptr;
    QMap<QString, DataSet *> m_lists;
    QMap<int, DataSet *> m_dataSets;
    // The criteria texts of the run that filled each kind's rows.
    QMap<int, QList<QPair<QString, QVariant>>> m_runVariables;
    int m_runningKind = 0;
};

} // namespace tapbill
