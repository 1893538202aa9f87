/*
 * Lets the operator choose an input method and a main window picture, and saves both as personal
 * settings. The constructor only builds the widgets; FormCreate() must follow to load the saved
 * values, and nothing is written before Button1Click(). The picture's path travels through the
 * hidden `mainfile` field: loading and showPicture() fill it, and saving reads it.
 */
#include "core/workstation/personaldialog.h"

#include "core/mainwindow/mainwindow.h"
#include "core/workstation/workstationsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

namespace {

// Empty until setPictureChooser() installs one; Image1Click() then falls back to askForPicture().
Tgxhfrm::PictureChooser &pictureChooser()
{
    static Tgxhfrm::PictureChooser chooser;
    return chooser;
}

QString askForPicture(QWidget *parent, const QString &current)
{
    QStringList patterns;
    // The filter lists what this Qt installation can read: with png and jpg alone it would be
    // "图片文件 (*.png *.jpg);;所有文件 (*)".
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(u"*."_s + QString::fromLatin1(format));
    const QString filter = u"图片文件 (%1);;所有文件 (*)"_s.arg(patterns.join(u' '));
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    return QFileDialog::getOpenFileName(parent, u"选择主画面图案"_s, folder, filter);
}

} // namespace

Tgxhfrm::PictureChooser Tgxhfrm::setPictureChooser(PictureChooser chooser)
{
    // The previous chooser is returned so that a caller can put it back; installing an empty one
    // restores the file dialog.
    PictureChooser previous = std::move(pictureChooser());
    pictureChooser() = std::move(chooser);
    return previous;
}

Tgxhfrm::Tgxhfrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"gxhfrm"_s);
    setWindowTitle(u"系统个性化设置"_s);
    setFont(QFont(u"AR PL UMing CN"_s, 9));
    // The dialog frees itself on closing, so an opener must not use its pointer afterwards without
    // a guard.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *root = new QVBoxLayout(this);
    auto *imeRow = new QHBoxLayout;
    auto *imeLabel = new QLabel(u"选择输入法"_s, this);
    imeLabel->setObjectName(u"Label1"_s);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    // A name no longer installed still shows, and is kept.
    ComboBox1->setEditable(true);
    // Typed text is not added to the list, yet currentText() still returns it for saving.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    imeLabel->setBuddy(ComboBox1);
    imeRow->addWidget(imeLabel);
    imeRow->addWidget(ComboBox1, 1);
    root->addLayout(imeRow);

    GroupBox1 = new QGroupBox(u"选择主画面图案"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *pictureLayout = new QVBoxLayout(GroupBox1);
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(u"Image1"_s);
    // Fixed, so that a large picture cannot stretch the dialog; the scaling below fits it in
    // without keeping its proportions.
    Image1->setFixedSize(280, 170);
    Image1->setFrameShape(QFrame::Panel);
    Image1->setFrameShadow(QFrame::Sunken);
    Image1->setScaledContents(true); // stretched
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(u"单击选择图片"_s);
    // QLabel has no clicked signal, so eventFilter() watches for the mouse release.
    Image1->installEventFilter(this);
    pictureLayout->addWidget(Image1, 0, Qt::AlignHCenter);
    mainfile = new QLineEdit(GroupBox1);
    mainfile->setObjectName(u"mainfile"_s);
    mainfile->setVisible(false);
    CheckBox2 = new QCheckBox(u"使用系统默认图案"_s, GroupBox1);
    CheckBox2->setObjectName(u"CheckBox2"_s);
    pictureLayout->addWidget(CheckBox2);
    root->addWidget(GroupBox1);

    Button1 = new QPushButton(u"确认"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button2 = new QPushButton(u"退出"_s, this);
    Button2->setObjectName(u"Button2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    root->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    adjustSize();
    setFixedSize(sizeHint());
    // Centred on the area free of task bars: with 1920 × 1040 free at the origin and a dialog of
    // 320 × 280, the corner lands at 959 - 159 = 800 and 519 - 139 = 380.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tgxhfrm::~Tgxhfrm() = default;

void Tgxhfrm::FormCreate()
{
    ComboBox1->clear();
    ComboBox1->addItems(InstalledInputMethods());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    const PersonalSettings s = ReadPersonalSettings();
    // Kept even when the file is missing: the picture stays blank, but confirming writes the same
    // path back.
    mainfile->setText(s.mainFile);
    if (!s.mainFile.isEmpty() && QFileInfo(s.mainFile).isFile())
        showPicture(s.mainFile);
    CheckBox2->setChecked(s.keepBuiltIn);
    // Comes after the list is filled and replaces the first entry's text, even when the saved name
    // is empty.
    ComboBox1->setCurrentText(s.imeName);
}

// Picture and path change together, and only when the file loads; a missing or unreadable file
// leaves both as they were.
bool Tgxhfrm::showPicture(const QString &path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        return false;
    Image1->setPixmap(picture);
    mainfile->setText(path);
    return true;
}

void Tgxhfrm::Image1Click()
{
    const QString chosen = pictureChooser() ? pictureChooser()(this, mainfile->text())
                                            : askForPicture(this, mainfile->text());
    // Cancelling the file dialog gives an empty path, which changes nothing.
    if (!chosen.isEmpty())
        showPicture(chosen);
}

void Tgxhfrm::Button1Click()
{
    PersonalSettings s;
    s.mainFile = mainfile->text();
    s.keepBuiltIn = CheckBox2->isChecked();
    s.imeName = ComboBox1->currentText();
    QString error;
    // When saving fails the dialog stays open with its entries, and the main window is not
    // touched.
    if (!SavePersonalSettings(s, &error)) {
        ReportError(error, this);
        return;
    }
    // A chosen picture appears in the running main window at once; with the default kept, or no
    // such file, this step is skipped.
    if (!s.keepBuiltIn && !s.mainFile.isEmpty() && QFileInfo(s.mainFile).isFile()) {
        if (Tmainform *main = mainform())
            main->setBackgroundPicture(s.mainFile);
    }
    accept();
}

bool Tgxhfrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the picture is consumed; other events go on to QDialog.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tapbill
