#pragma once

#include <QApplication>
#include <QStringList>

namespace tapbill {

// The application object. It speaks Chinese in the toolkit's own texts as well (installQtTranslations),
// gives every window the program's icon, and is the default error handler: an error that escapes a
// window's handler is shown (ReportFailed: in the office's words, with the database's text as the
// detail) and the program goes on, as every other error of a window does.
class TapbillApplication : public QApplication
{
    Q_OBJECT
public:
    TapbillApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Loads the toolkit's Chinese texts (standard buttons 是/否/确定/取消, file and print dialogs) from
// qtbase_zh_CN.qm, looked for in `folders`; by default the toolkit's translations folder, then a
// folder "translations" beside the program. Answers false when no folder holds it: the program then
// runs with the toolkit's English texts. A second call replaces the texts of the first.
bool installQtTranslations(const QStringList &folders = {});
// Where installQtTranslations looks by default.
QStringList qtTranslationFolders();

} // namespace tapbill
