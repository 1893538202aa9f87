/*
 * Builds the dialog for the workstation's ports and counter switches and carries its values to and
 * from the settings store. The constructor only creates and lays out the widgets with design
 * defaults; FormCreate then overwrites them with what ReadWorkstationSettings returns. The confirm
 * button gathers the widgets into a fresh WorkstationSettings and hands it to
 * SaveWorkstationSettings, closing the dialog only when that succeeds. FormCreate must therefore
 * run before a save, or the design defaults would be written over the stored values.
 */
#include "core/workstation/settingsdialog.h"

#include "core/settings/systemini.h"
#include "core/workstation/workstationsettings.h"
#include "core/windows/windowregistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// The box is editable, so a stored "COM7" that is not among the four items still shows:
// setCurrentText puts it in the edit field, where a fixed list would ignore it. NoInsert keeps
// typed names out of the list.
QComboBox *portBox(const QString &name, const QString &designDefault, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems({u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s});
    box->setCurrentText(designDefault);
    return box;
}

QCheckBox *check(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

Tsetcomfrm::Tsetcomfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setObjectName(u"setcomfrm"_s);
    setWindowTitle(u"系统参数设置"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(9, 9, 9, 9);
    root->setSpacing(6);
    auto *ports = new QGroupBox(this);
    auto *grid = new QGridLayout(ports);
    ck_port = portBox(u"ck_port"_s, u"COM3"_s, ports);
    lcd_port = portBox(u"lcd_port"_s, u"COM1"_s, ports);
    fbdm = new QLineEdit(ports);
    fbdm->setObjectName(u"fbdm"_s);
    const auto labelled = [ports, grid](int row, const QString &name, const QString &caption, QWidget *editor) {
        auto *label = new QLabel(caption, ports);
        label->setObjectName(name);
        label->setBuddy(editor);
        grid->addWidget(label, row, 0);
        grid->addWidget(editor, row, 1);
    };
    labelled(0, u"Label1"_s, u"磁卡器串口："_s, ck_port);
    labelled(1, u"Label2"_s, u"显示屏串口："_s, lcd_port);
    labelled(2, u"Label3"_s, u"发票代号"_s, fbdm);
    grid->setColumnStretch(1, 1);
    root->addWidget(ports);

    auto *switches = new QGroupBox(this);
    auto *switchLayout = new QVBoxLayout(switches);
    chk_cksf = check(u"chk_cksf"_s, u"磁卡收费"_s, switches);
    chk_auto = check(u"chk_auto"_s, u"收费后自动发卡"_s, switches);
    PDXCHK = check(u"PDXCHK"_s, u"抄表数据偏大、偏小不检查"_s, switches);
    prnhd = check(u"prnhd"_s, u"合单打印"_s, switches);
    innet = check(u"innet"_s, u"软件自动升级"_s, switches);
    innet->setVisible(false);
    for (QCheckBox *c : {chk_cksf, chk_auto, PDXCHK, prnhd, innet})
        switchLayout->addWidget(c);
    root->addWidget(switches);

    cmd_run = new QPushButton(u"确认(&S)"_s, this);
    cmd_run->setObjectName(u"cmd_run"_s);
    // QDialog makes its push buttons auto-default, so without this Enter in a text field could
    // press the button and save.
    cmd_run->setAutoDefault(false);
    cmd_exit = new QPushButton(u"返回(X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    cmd_exit->setAutoDefault(false);
    addCommandRow({cmd_run, cmd_exit});

    connect(cmd_run, &QPushButton::clicked, this, [this] { cmd_runClick(); });
    connect(cmd_exit, &QPushButton::clicked, this, [this] { cmd_exitClick(); });
    resize(330, 300);
}

void Tsetcomfrm::FormCreate()
{
    ToolWindow::FormCreate();
    const WorkstationSettings s = ReadWorkstationSettings();
    ck_port->setCurrentText(s.cardReaderPort);
    lcd_port->setCurrentText(s.displayPort);
    fbdm->setText(s.invoiceCode);
    chk_cksf->setChecked(s.cardCharging);
    chk_auto->setChecked(s.autoIssueCard);
    PDXCHK->setChecked(s.noReadingCheck);
    innet->setChecked(s.autoUpdate);
    prnhd->setChecked(s.mergedPrint);
    // Unlike the tick box, the global takes the key's text as read, not a yes or no. It is set as
    // soon as the dialog loads, before anything is confirmed.
    CardChargingFlag = sysini::read(sysini::SecPort, sysini::KeyCardCharging);
}

void Tsetcomfrm::cmd_runClick()
{
    // Starts from the struct's defaults, not from the stored values, and a save writes every key:
    // a field left out here would be stored as its default. Without the innet line, for example, a
    // stored "0" would become "1", since autoUpdate defaults to true.
    WorkstationSettings s;
    s.cardReaderPort = ck_port->currentText();
    s.displayPort = lcd_port->currentText();
    s.invoiceCode = fbdm->text();
    s.cardCharging = chk_cksf->isChecked();
    s.autoIssueCard = chk_auto->isChecked();
    s.autoUpdate = innet->isChecked();
    s.mergedPrint = prnhd->isChecked();
    s.noReadingCheck = PDXCHK->isChecked();
    QString error;
    if (!SaveWorkstationSettings(s, &error)) {
        ReportError(error, this); // nothing written; the dialog stays for another try
        return;
    }
    accept();
}

void Tsetcomfrm::cmd_exitClick()
{
    reject();
}

} // namespace tapbill
