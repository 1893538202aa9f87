/*
 * Keeps the program's title in a dynamic property of the application object and paints its icon in
 * code. The title functions need that object to exist: before it does, reading gives an empty
 * string and setting is dropped.
 */
#include "core/windows/apptitle.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tapbill {

QString applicationTitle()
{
    return qApp ? qApp->property("tapbillTitle").toString() : QString();
}

void setApplicationTitle(const QString &title)
{
    if (qApp) {
        qApp->setProperty("tapbillTitle", title);
        // Also the name desktop environments show for the program.
        QCoreApplication::setApplicationName(title);
    }
}

namespace {

QPixmap dropPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn on a 32-unit grid; the scale fits it to the pixmap, 0.5 for 16
    // pixels and 4 for 128.
    p.scale(size / 32.0, size / 32.0);
    // A rounded square of the office's blue, a white drop on it.
    QLinearGradient back(0, 0, 0, 32);
    back.setColorAt(0, QColor(0x2B, 0x6C, 0xB0));
    back.setColorAt(1, QColor(0x1F, 0x4F, 0x8A));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    QPainterPath drop;
    drop.moveTo(16, 4);
    drop.cubicTo(22, 12, 25, 16, 25, 20);
    // Starts at (25, 20), where the curve before it ended, and runs clockwise through the bottom
    // at y = 29 to (7, 20).
    drop.arcTo(QRectF(7, 11, 18, 18), 0, -180);
    drop.cubicTo(7, 16, 10, 12, 16, 4);
    QLinearGradient water(0, 4, 0, 29);
    water.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    water.setColorAt(1, QColor(0xB9, 0xDC, 0xF2));
    p.setBrush(water);
    p.drawPath(drop);
    p.setPen(QPen(QColor(0x2B, 0x6C, 0xB0), 1.6, Qt::SolidLine, Qt::RoundCap));
    // QPainter counts in sixteenths of a degree, hence the factor 16.
    p.drawArc(QRectF(10.5, 16, 9, 9), 200 * 16, 70 * 16);
    return pm;
}

} // namespace

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(dropPicture(size));
    return icon;
}

void installProgramIcon()
{
    // A program without widgets is passed over.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setWindowIcon(programIcon());
}

} // namespace tapbill
