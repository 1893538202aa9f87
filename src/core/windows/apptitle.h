#pragma once

#include <QString>

namespace tapbill {

// The application's title (the task-bar text of the office program), kept apart from window captions.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// The title start-up gives the application before any workstation prefix is put in front of it.
inline QString defaultApplicationTitle() { return QStringLiteral("Ketova水务管理系统V6版"); }

} // namespace tapbill
