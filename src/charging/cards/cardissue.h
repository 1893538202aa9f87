#pragma once

// Card issuing: a customer's number written to track 2 of a magnetic card through the card
// reader/writer, the issue recorded in the card register and the customer marked as holding a card.

#include "core/forms/toolwindow.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tapbill {

class CardWriter;
class DbDateEdit;
class DbEdit;

// 发卡登记, modal (right B150), over the shared card-issue rows chargingLists().fkjl.
class Tfkdjfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Tfkdjfrm(QWidget *parent = nullptr);
    ~Tfkdjfrm() override;

    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(QKeyEvent *event) override;
    void FormClose(CloseAction &action) override;
    void codeEnter();
    void codeExit();
    void cmd_saveClick(); // 写卡(&S)

    DbEdit *code;
    DbEdit *hm;
    DbEdit *zbxh;
    QLineEdit *cxDBTextEdit1; // the customer's address
    DbEdit *shz;
    DbDateEdit *rq;
    DbEdit *jbr;
    QLabel *Label7; // status line
    QPushButton *cmd_save;
    QPushButton *cmd_prn;
    QPushButton *cmd_exit;

    CardWriter *writer() const { return m_writer.get(); }
    bool isWriting() const;

private:
    // Opens the card-issue rows afresh with one new row; false after telling the operator why not.
    bool startRow();
    void clearCustomer();
    void onCardWritten(int result);
    void recordIssue();
    void updateButtons();

    std::unique_ptr<CardWriter> m_writer;
    QString m_lookedUp;      // the number whose customer the boxes show
    bool m_reissue = false;  // that customer held a card already
    bool m_saveLocked = false; // after a re-issue: a further card needs the dialog opened anew
    bool m_closeAfterWrite = false;
};

} // namespace tapbill
