#pragma once

#include <QIcon>
#include <QString>

namespace tapbill {

// The application's title (the task-bar text of the office program), kept apart from window captions.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// The title start-up gives the application before any workstation prefix is put in front of it.
inline QString defaultApplicationTitle() { return QStringLiteral("Ketova水务管理系统V6版"); }

// The program's icon: a drop of water on the office's blue, drawn at the sizes title bars, the task bar
// and the menu bar of a maximised child window ask for. Every window shows it (none the toolkit's own).
QIcon programIcon();
// Makes it the icon of the application, which every window without an icon of its own then takes.
void installProgramIcon();

} // namespace tapbill
