#pragma once

#include "core/windows/windowregistry.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tapbill {

// 系统个性化设置: the input method editors switch to and the picture of the main window, kept in the
// workstation's personal settings. A picture chosen here shows in the main window at once; the input
// method takes effect at the next start.
class Tgxhfrm : public QDialog, public FormLifecycle
{
    Q_OBJECT
public:
    explicit Tgxhfrm(QWidget *parent = nullptr);
    ~Tgxhfrm() override;

    QComboBox *ComboBox1; // 选择输入法
    QGroupBox *GroupBox1; // 选择主画面图案
    QLabel *Image1;       // the chosen picture, stretched; a click chooses another
    QLineEdit *mainfile;  // the chosen picture's path, hidden
    QCheckBox *CheckBox2; // 使用系统默认图案
    QPushButton *Button1; // 确认
    QPushButton *Button2; // 退出

    void FormCreate() override;
    virtual void Image1Click();
    virtual void Button1Click();

    // Asks for a picture file; an empty answer means cancelled. Tests install their own in place of
    // the file dialog. Returns the previous chooser.
    using PictureChooser = std::function<QString(QWidget *parent, const QString &current)>;
    static PictureChooser setPictureChooser(PictureChooser chooser);

    // Shows the picture of `path` in Image1 and keeps the path; false (nothing changes) when the file
    // is no picture.
    bool showPicture(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tapbill
