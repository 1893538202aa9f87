#pragma once

#include <QDialog>

class QLabel;

namespace tapbill {

// The text of the notice label on the splash and the about box, ending with the given year.
QString NoticeText(int year);

// A picture stretched over a window: the built-in water picture of the splash and the about box.
QPixmap SplashPicture(const QSize &size);

// The splash window shown while the program starts.
class Tsplashform : public QDialog
{
    Q_OBJECT
public:
    explicit Tsplashform(QWidget *parent = nullptr);

    QLabel *Lsoftver;
    QLabel *Lnotice;
    QLabel *Ltitle;
    QLabel *Llink;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The about box: created on first use and kept (closing only hides it).
class Taboutfrm : public QDialog
{
    Q_OBJECT
public:
    explicit Taboutfrm(QWidget *parent = nullptr);

    QLabel *Lsoftver;
    QLabel *Lnotice;
    QLabel *Ltitle;
    QLabel *Llink;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// True exactly when the file exists and cannot be opened for reading and writing without sharing.
bool IsFileInUse(const QString &path);

// Starts the desktop database manager below the program folder when it is there and not running.
void StartDesktopManagerIfPresent(const QString &programFolder);

} // namespace tapbill
