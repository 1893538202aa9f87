/*
 * Writes a customer's number to a card and records the issue once the card holds it. Leaving the
 * number box looks the customer up and fills the shared fkjl row; the save button then starts the
 * write, and the writer's cardWritten signal brings the result to onCardWritten. Only result 1
 * goes on to recordIssue, so a cancelled or failed write stores nothing. m_lookedUp ties the
 * number box to the customer on show, and no write starts until the two agree. Closing during a
 * write is put off until its result is in.
 */
#include "charging/cards/cardissue.h"

#include "charging/services/card_issue_service.h"
#include "charging/services/card_writer.h"
#include "charging/services/charging_lists.h"
#include "core/datamodule/datamodule.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/settings/systemini.h"
#include "customers/queries/boxexit.h"
#include "platform/data/database.h"
#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/widgets/commandbutton.h"
#include "platform/widgets/dbeditors.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

const QString kWriteFailed = u"写卡错误！"_s;
const QString kPortFailed = u"磁卡读写器连接的串口打不开！"_s;

// Runs a handler when a box gets the focus.
class BoxEnter : public QObject
{
public:
    // The box is also the parent, so the filter is destroyed with it and the caller need not keep
    // the pointer.
    BoxEnter(QWidget *box, std::function<void()> handler)
        : QObject(box)
        , m_handler(std::move(handler))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_handler();
        // QObject's own filter returns false, so the box still receives the focus event after the
        // handler has run.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

} // namespace

Tfkdjfrm::Tfkdjfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"发卡登记"_s);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(14, 12, 14, 10);
    auto *area = new QWidget(this);
    FormBuilder b(area, main_dbf, 2);
    b.setLabelPrefix(u"lbl_"_s);
    b.layout()->setContentsMargins(0, 0, 0, 0);
    code = b.add<DbEdit>(u"code"_s, u"用户编号"_s);
    zbxh = b.add<DbEdit>(u"zbxh"_s, u"抄表序号"_s);
    hm = b.add<DbEdit>(u"hm"_s, u"用户名称"_s, 2);
    cxDBTextEdit1 = b.make<QLineEdit>(u"cxDBTextEdit1"_s);
    b.place(u"用水地址"_s, cxDBTextEdit1, 2, u"lbl_dz"_s);
    shz = b.add<DbEdit>(u"shz"_s, u"身份证"_s, 2);
    rq = b.add<DbDateEdit>(u"rq"_s, u"发卡日期"_s);
    jbr = b.add<DbEdit>(u"jbr"_s, u"发卡人"_s);
    for (DbEdit *box : {hm, zbxh, jbr})
        box->setForcedReadOnly(true);
    rq->setForcedReadOnly(true);
    rq->setDisplayFormat(u"yyyy-MM-dd"_s);
    cxDBTextEdit1->setReadOnly(true);
    // Tab passes over these display boxes and goes from the number to the identity box; a mouse
    // click can still focus them.
    for (QWidget *box : {static_cast<QWidget *>(hm), static_cast<QWidget *>(zbxh), static_cast<QWidget *>(cxDBTextEdit1),
                         static_cast<QWidget *>(rq), static_cast<QWidget *>(jbr)})
        box->setFocusPolicy(Qt::ClickFocus);
    root->addWidget(area);

    Label7 = new QLabel(this);
    Label7->setObjectName(u"Label7"_s);
    Label7->setStyleSheet(u"color: #C00000;"_s);
    Label7->setMinimumHeight(22);
    root->addSpacing(4);
    root->addWidget(Label7);

    cmd_save = commandButton(this, u"cmd_save"_s, u"写卡(&S)"_s);
    cmd_prn = commandButton(this, u"cmd_prn"_s, u"打印登记表(&P)"_s);
    cmd_prn->setEnabled(false);
    cmd_exit = commandButton(this, u"cmd_exit"_s, u"返回(&X)"_s);
    root->addSpacing(6);
    addCommandRow({cmd_save, cmd_prn, cmd_exit});

    new BoxEnter(code, [this] { codeEnter(); });
    new BoxExit(code, [this] { codeExit(); });
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    bindClose(cmd_exit);

    resize(480, 250);
}

// Defined here because the header only declares CardWriter, and unique_ptr needs the complete type
// to delete it.
Tfkdjfrm::~Tfkdjfrm() = default;

void Tfkdjfrm::FormCreate()
{
    RightCode = u"B150"_s;
    main_dbf->setDataSet(chargingLists().fkjl);
    ToolWindow::FormCreate();
    m_writer = makeCardWriter();
    connect(m_writer.get(), &CardWriter::cardWritten, this, [this](int result) { onCardWritten(result); });
}

void Tfkdjfrm::FormShow()
{
    ToolWindow::FormShow();
    Label7->clear();
    DataSet *fkjl = chargingLists().fkjl;
    // FormClose closes fkjl, so it is normally inactive here and a new row is begun; rows that are
    // still open are kept as they are.
    if (!fkjl->isActive())
        startRow();
    // After the rows are open: binding the box to its field sets the column's width.
    if (const int codelen = dataform().syscscodelen(); codelen > 0)
        code->setMaxLength(codelen);
    updateButtons();
    code->setFocus();
}

bool Tfkdjfrm::isWriting() const
{
    // The pointer is null until FormCreate has made the writer; before that the answer is false.
    return m_writer && m_writer->isWriting();
}

bool Tfkdjfrm::startRow()
{
    DataSet *fkjl = chargingLists().fkjl;
    fkjl->close();
    if (!fkjl->open()) {
        ReportFailed(u"发卡资料读取失败，请检查原因！"_s, fkjl->lastError(), this);
        return false;
    }
    if (!fkjl->append()) {
        ReportFailed(u"发卡资料读取失败，请检查原因！"_s, fkjl->lastError(), this);
        return false;
    }
    // The appended row is being edited by now, so clearCustomer can blank its fields as well as
    // the boxes.
    clearCustomer();
    return true;
}

// Forgets the looked-up number along with the customer, so that typing the same number again runs
// a new lookup instead of being skipped by codeExit. The identity field is not touched: what was
// typed there survives an unknown number or a declined re-issue.
void Tfkdjfrm::clearCustomer()
{
    m_lookedUp.clear();
    m_reissue = false;
    DataSet *fkjl = chargingLists().fkjl;
    if (fkjl->isActive() && fkjl->state() != DataSet::State::Browse) {
        fkjl->setValue(u"code"_s, QVariant());
        fkjl->setValue(u"hm"_s, QVariant());
        fkjl->setValue(u"zbxh"_s, QVariant());
    }
    code->clear();
    cxDBTextEdit1->clear();
}

void Tfkdjfrm::codeEnter()
{
    Label7->clear();
}

void Tfkdjfrm::codeExit()
{
    DataSet *fkjl = chargingLists().fkjl;
    if (isWriting() || !fkjl->isActive() || fkjl->state() == DataSet::State::Browse)
        return;
    Tdataform &dm = dataform();
    const QString number = CodeZeroPad(code->text(), dm.syscscodelen(), dm.syscsLauto());
    if (number.isEmpty())
        return;
    // Leaving the box again with the same number must not repeat the query or the re-issue
    // question.
    if (number == m_lookedUp)
        return;
    code->setText(number);
    code->commit();
    QString error;
    // An empty result has two meanings: with error text the query failed, without it no such
    // customer exists. Either way the number is cleared and the operator is put back in the box.
    const std::optional<CardCustomer> customer = findCardCustomer(*Database::current(), number, &error);
    if (!customer) {
        if (!error.isEmpty())
            ReportFailed(u"用户资料读取失败，请检查原因！"_s, error, this);
        else
            ShowInfo(u"此编号用户资料不存在！"_s, this);
        clearCustomer();
        code->setFocus();
        return;
    }
    // fkbz marks a customer who already holds a card. Any answer but Yes, closing the question
    // included, drops the number.
    if (customer->fkbz
        && AskBox(u"此编号已发卡，是否重新发卡？"_s, QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes) {
        clearCustomer();
        code->setFocus();
        return;
    }
    // Set only after the customer was found and a re-issue agreed to, because cmd_saveClick takes
    // a match with m_lookedUp as leave to write. m_reissue decides in recordIssue how the dialog
    // goes on.
    m_lookedUp = number;
    m_reissue = customer->fkbz;
    fkjl->setValue(u"hm"_s, customer->hm);
    fkjl->setValue(u"zbxh"_s, customer->zbxh);
    cxDBTextEdit1->setText(customer->dz);
}

// Checks the row and starts the write, but records nothing itself: the outcome arrives later in
// onCardWritten.
void Tfkdjfrm::cmd_saveClick()
{
    if (isWriting() || m_saveLocked)
        return;
    DataSet *fkjl = chargingLists().fkjl;
    if (!fkjl->isActive() || fkjl->state() == DataSet::State::Browse)
        return;
    if (!CheckRequiredFields(1, this, {u"lbl_code"_s, u"lbl_shz"_s}, {u"code"_s, u"shz"_s}))
        return;
    // A number typed but not yet looked up (the button pressed straight from the box) is looked up
    // first: only a known customer's number goes to a card.
    if (code->text().trimmed() != m_lookedUp) {
        codeExit();
        // codeExit may have refused the number, leaving m_lookedUp empty, so the match is tested
        // again before anything is written.
        if (m_lookedUp.isEmpty() || code->text() != m_lookedUp)
            return;
    }
    // recordIssue takes the identity number from the row, not from the box, so the box's text must
    // be in the row first.
    shz->commit();
    Label7->setText(u"请刷卡........"_s);
    m_writer->startWrite(CardReaderPort, code->text());
    // Called after startWrite because it reads isWriting(): number and identity stay locked while
    // the card is awaited, so the recorded issue matches the card.
    updateButtons();
}

void Tfkdjfrm::FormKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isWriting()) {
        // Esc while the device waits for the card: the write is cancelled (its result follows).
        m_writer->cancelWrite();
        // The key is used up here; ToolWindow sees Esc only when no write is running.
        event->accept();
        return;
    }
    ToolWindow::FormKeyDown(event);
}

// Result 1 records the issue and -5 just clears the status line. Every other result shows a
// message and leaves the row in place, so the operator can press save again.
void Tfkdjfrm::onCardWritten(int result)
{
    updateButtons();
    switch (result) {
    case 1:
        Label7->setText(u"写卡成功！"_s);
        recordIssue();
        break;
    case -5:
        Label7->clear();
        break;
    case -1:
        Label7->setText(kPortFailed);
        ShowInfo(kPortFailed, this);
        break;
    default:
        // -4, and every other failure: a card that may not hold the number is never recorded.
        Label7->setText(kWriteFailed);
        ShowInfo(kWriteFailed, this);
        break;
    }
    // FormClose put this close off while the write was running. The flag is dropped first, so the
    // request is carried out once.
    if (m_closeAfterWrite) {
        m_closeAfterWrite = false;
        close();
    }
}

void Tfkdjfrm::recordIssue()
{
    DataSet *fkjl = chargingLists().fkjl;
    CardIssue issue;
    issue.code = fkjl->value(u"code"_s).toString().trimmed();
    // The row's number comes first; the box's text stands in when the field is blank.
    if (issue.code.isEmpty())
        issue.code = code->text();
    issue.zbxh = fkjl->value(u"zbxh"_s).toString();
    issue.hm = fkjl->value(u"hm"_s).toString();
    issue.lkr = fkjl->value(u"lkr"_s);
    issue.shz = fkjl->value(u"shz"_s).toString();
    issue.rq = fkjl->value(u"rq"_s).toDate();
    issue.bz = fkjl->value(u"bz"_s);
    issue.jbr = fkjl->value(u"jbr"_s).toString();
    QString error;
    if (!recordCardIssue(*Database::current(), issue, &error)) {
        // The card is written but nothing is recorded: the row stays for another try.
        reportSaveFailure(error);
        return;
    }
    // onCardWritten closes the dialog as soon as this returns, so no new row is begun here.
    if (m_closeAfterWrite)
        return;
    // A first issue ends the dialog. A re-issue leaves it open on an empty row with saving locked.
    if (!m_reissue) {
        close();
        return;
    }
    startRow();
    m_saveLocked = true;
    updateButtons();
    code->setFocus();
}

void Tfkdjfrm::updateButtons()
{
    const bool writing = isWriting();
    cmd_save->setEnabled(!writing && !m_saveLocked);
    code->setEnabled(!writing);
    shz->setEnabled(!writing);
}

void Tfkdjfrm::FormClose(CloseAction &action)
{
    if (isWriting()) {
        // The device may be waiting for the card: cancel it and close once its result is in, so that a
        // card written at that moment is still recorded.
        m_closeAfterWrite = true;
        m_writer->cancelWrite();
        action = CloseAction::None;
        return;
    }
    ToolWindow::FormClose(action);
    // The base class may refuse the close by setting None, and the window then still needs its
    // rows. Once they are closed, the next FormShow starts a new row.
    if (action != CloseAction::None)
        chargingLists().fkjl->close();
}

} // namespace tapbill
