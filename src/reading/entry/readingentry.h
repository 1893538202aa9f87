#pragma once

// 手工输入抄表数据: the clerk keys in meter readings one customer after another for a billing period.
// Each number finds the customer's generated, unread row of the period, or a row already entered (the
// existing-row dialog asks what to do), or prepares a new row from the archive; the bill follows every
// typed value through the bill-row adapter; saving writes the row and moves the archive forward in one
// transaction and proposes the next customer of the chosen ordering.

#include "core/forms/toolwindow.h"
#include "reading/billing/bill_row_adapter.h"
#include "reading/billing/tier_catalog.h"
#include "reading/entry/reading_entry_service.h"

#include <QDateEdit>
#include <QVariantMap>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tapbill {

class DataSet;
class DataSource;
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbLookupComboBox;
class DbNumberEdit;

// The reading-date box: a date the clerk may also empty (Delete or Backspace over the whole date).
class ReadingDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit ReadingDateEdit(QWidget *parent = nullptr);
    bool isEmpty() const;
    void clear();
    // The date, invalid when empty.
    QDate value() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class Thandfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Thandfrm(QWidget *parent = nullptr);
    ~Thandfrm() override;

    void FormCreate() override;
    void FormShow() override;

    // --- handlers
    void codeExit();              // loading a customer
    void codePropertiesChange();  // L_len
    void scbrqPropertiesChange(); // ysts
    void cbrqExit();
    void cxComboBox1Click();
    void cmd_saveClick();
    void cmd_exitClick() override;

    // The entry state: "T" nothing to save, "N" a new row, "M" an existing row, "R" the existing-row
    // dialog was cancelled. Kept in the hidden box bj.
    QString entryState() const;
    void setEntryState(const QString &state);

    // --- data sets (the bill row being entered, the customer look-up, the period's rows)
    DataSet *tmpcb;
    DataSet *Tjmda;
    DataSet *tmpcb2;
    DataSet *tmpcb1;
    DataSet *jtlb;
    DataSet *jtbhs;
    DataSource *tmpcb1_s;

    // --- controls (member name = object name)
    QSpinBox *cyear;
    QComboBox *cmonth;
    QComboBox *cxComboBox1;
    DbEdit *code;
    QLabel *L_len;
    DbEdit *hm;
    DbEdit *dz;
    DbDateEdit *scbrq;
    ReadingDateEdit *cbrq;
    QLineEdit *ysts;
    DbLookupComboBox *cbzq;
    DbNumberEdit *syxzds;
    DbNumberEdit *byxzds;
    DbEdit *sbxh;
    DbNumberEdit *bs;
    DbNumberEdit *jmsy;
    DbNumberEdit *ysds;
    DbNumberEdit *jbxf;
    DbNumberEdit *sysl;
    DbEdit *yhlb;
    DbNumberEdit *price;
    DbNumberEdit *sfje;
    DbEdit *pwmc;
    DbNumberEdit *pwdj;
    DbNumberEdit *pwje;
    DbEdit *wwfmc;
    DbNumberEdit *wwfdj;
    DbNumberEdit *wwf;
    DbNumberEdit *qt1;
    DbNumberEdit *zje;
    DbEdit *remark;   // the row's remark (column bj)
    QLineEdit *bj;    // the entry state, hidden
    DbNumberEdit *rs;
    DbCheckBox *jtbj;
    DbLookupComboBox *jtbh;
    DbNumberEdit *j1sl;
    DbNumberEdit *j2sl;
    DbNumberEdit *j3sl;
    DbLookupComboBox *cby;
    DbEdit *shyf;
    QFrame *inputfs; // reading kind: 正常抄表 '1', 换表抄表 '2', 拆表抄表 '3'
    QRadioButton *inputfs1;
    QRadioButton *inputfs2;
    QRadioButton *inputfs3;
    QPushButton *cmd_save;
    QPushButton *cmd_exit;
    QCheckBox *PDXCHK; // 抄表数据偏大、偏小不检查: set from System.ini only, outside the visible area

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Kept
    {
        QVariant cby;
        QVariant shyf;
        QVariant inputfs;
    };
    void buildControls();
    void buildPeriodAndCustomer(FormBuilder &b);
    void buildReadings(FormBuilder &b);
    void buildFees(FormBuilder &b);
    void buildTiersAndKind(FormBuilder &b);
    void setEntryFocusOrder();
    DbEdit *lookupShown(FormBuilder &b, const QString &name);
    void setUpRow();
    Kept keptValues() const;
    bool freshRow(const Kept &kept);
    bool openExistingRow(qint64 id);
    void fillFromArchive();
    bool loadTiers(const QDate &forDate);
    BillRowContext billContext();
    void reportBill(BillIssues issues);
    void focusTo(QWidget *w);
    void onFocusChanged(QWidget *old, QWidget *now);
    void runPendingExits();
    void refreshKind();
    QDateTime readingDate() const;
    std::optional<float> period() const;
    int year() const;
    int month() const;
    bool saveCurrent();

    std::unique_ptr<BillRowAdapter> m_adapter;
    TierCatalog m_tiers;
    int m_tiersYear = 0;
    int m_tiersMonth = 0;
    bool m_basicConsumption = false;
    bool m_canEdit = false;
    EntryOrder m_order = EntryOrder::ByCode;
    // The row as it was loaded (existing rows), whether the period had no row (new rows).
    QVariantMap m_loaded;
    QString m_loadedState = QStringLiteral("0");
    bool m_periodWasEmpty = false;
    bool m_codeExitPending = false;
    bool m_cbrqExitPending = false;
    bool m_loading = false;
    bool m_closing = false;
    QButtonGroup *m_kinds = nullptr;
    DataSource *m_lookup = nullptr;
    QLabel *m_bsLabel = nullptr;
};

// 提示信息: the customer has rows of the period already; 修改(&E) opens the chosen one (not a paid one),
// 新增(&N) prepares another row, 取消(&X) goes back to the number. Works on the entry window's list of
// the period's rows.
class Thand1frm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Thand1frm(Thandfrm *entry, QWidget *parent = nullptr);

    void cmd_saveClick();
    void BitBtn1Click();
    void cmd_exitClick() override;
    // The dialog belongs to the entry window's load: closing hides it.
    void FormClose(CloseAction &action) override;

    QLabel *Label1;
    QPushButton *cmd_save;
    QPushButton *BitBtn1;
    QPushButton *cmd_exit;

private:
    Thandfrm *m_entry;
};

} // namespace tapbill
