#pragma once

#include "charging/services/counter_model.h"
#include "core/forms/toolwindow.h"
#include "customers/queries/customer_search.h"

#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace tapbill {

class CounterDevices;
class DataGrid;
class DataSet;
class DataSource;
class DbLookupComboBox;

// 营业厅收费: the cashier's counter. Customers are gathered by number (typed, swiped from a card, or
// handed over by the customer search), their unpaid periods shown with late fees, narrowed or adjusted,
// and handed to the receipt dialog (Tqtsfprtfrm). The lists and every rule live in CounterModel; this
// window shows them and drives the two devices.
//
// The customer search hands customers over as the operator would: the number into `code`, then the
// hidden `cmd_sf` (takeCustomerFromSearch, addCustomerNumber), once per chosen customer.
class Tqtsffrm : public ToolWindow, public CounterCustomerSink
{
    Q_OBJECT
public:
    explicit Tqtsffrm(QWidget *parent = nullptr);
    ~Tqtsffrm() override;

    // --- controls (member name = object name)
    QLineEdit *code;
    QLabel *L_len;
    QToolButton *SpeedButton1; // 查询
    DbLookupComboBox *skfs;    // 收款方式
    QDateEdit *skrq;           // 收款日期
    QLineEdit *hs;             // 户数
    QLineEdit *wwf, *pwjehj, *sfjehj, *cnjehj, *zjehj; // totals
    QLineEdit *qjke, *bcyc, *bcje;                     // prepayment totals
    QPushButton *cmd_sk;   // 收费打单(&P)
    QPushButton *cmd_undo; // 取消(&U)
    QPushButton *cmd_exit; // 返回(&X)
    QCheckBox *hprn;       // 合单打印
    QCheckBox *chk_sksf;   // 刷卡收费
    QLabel *Label16;       // card reader status
    QPushButton *cmd_sf, *cmd_readk, *cmd_lcd, *cmd_yejs; // hidden: lookup, card read, display, prepayment
    QTimer *Timer1;
    DataGrid *DBGridEh2; // customers (DBGridEh1, the periods, is the base's)
    QMenu *PopupMenu1;
    QAction *N1; // 取消收款
    QAction *N3; // 设置收款期数
    QAction *N5; // 取消此编号全部迟纳金

    // The lists as the grids show them (rebuilt from the model after every change).
    DataSet *Tjmda;
    DataSet *tmpcb;

    CounterModel &model() { return m_model; }
    // The card timer's tick count.
    int tickCount() const { return m_ticks; }
    CounterDevices *devices() const { return m_devices.get(); }

    // What the customer search does for each chosen customer: the number into `code`, then `cmd_sf`.
    void addCustomerNumber(const QString &number);
    // The customer search's hand-over: as addCustomerNumber, the number kept as listed (no upper-casing).
    void takeCustomerFromSearch(const QString &code) override { addCustomerNumber(code); }

    // --- handlers
    void FormCreate() override;
    void FormShow() override;
    void UpdateToolbar() override;
    void FormKeyDown(QKeyEvent *event) override;
    void FormClose(CloseAction &action) override;
    // Entering the number box with 刷卡收费 ticked: "请刷卡" and the card timer on.
    void codeEnter();
    void codeExit();
    void cmd_sfClick();
    void cmd_skClick();
    void cmd_undoClick();
    void cmd_readkClick();
    void cmd_lcdClick();
    void cmd_yejsClick();
    void Timer1Timer();
    void N1Click();
    void N3Click();
    void N5Click();
    void DBGridEh1DblClick();
    void SpeedButton1Click();
    // The input reset: the number box emptied and focused, the card timer on with its count at 1.
    void InputReset();

    // Called by the receipt dialog when it closes: the lists after payment and the input reset.
    void receiptDialogClosed();
    // Called by the receipt dialog when a customer's bills were settled elsewhere: he leaves the lists.
    void dropCustomer(const QString &code);
    // Shows the model's lists and totals again; the customer grid on `customerIndex` (-1: as it was).
    void refreshLists(int customerIndex = -1);
    // Whether the receipt dialog is open (no card read starts meanwhile).
    bool receiptDialogOpen() const { return m_receiptOpen; }

private:
    // The data module's lists the counter reads again when it opens.
    QList<DataSet *> sharedLists() const;
    void presetCollectionWay();
    void reopenMissingLists();
    void showTotals();
    void cancelCardRead();
    void onCardRead(int result, const QString &text);
    void updatePrintButton();
    int currentCustomer() const;
    int currentPeriod() const;

    CounterModel m_model;
    std::unique_ptr<CounterDevices> m_devices;
    DataSource *m_customersSource = nullptr;
    DataSource *m_periodsSource = nullptr;
    int m_ticks = 1;
    bool m_inLookup = false;
    bool m_receiptOpen = false;
    bool m_printRight = false;
};

} // namespace tapbill
