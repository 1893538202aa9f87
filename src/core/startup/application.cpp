/*
 * Sets up the application object: its constructor loads the toolkit's Chinese texts, then installs
 * the program icon and the window fitting. Events pass through notify(), which turns an escaping
 * exception into a message on screen. The translator in use is remembered in one shared pointer,
 * so that a later load can take its place.
 */
#include "core/startup/application.h"

#include "core/windows/apptitle.h"
#include "core/windows/windowfit.h"
#include "core/windows/windowregistry.h"

#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <exception>

namespace tapbill {

namespace {
// The translator is a child of the application object and is deleted with it; a QPointer then
// reads null instead of dangling.
QPointer<QTranslator> &installedTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}
} // namespace

QStringList qtTranslationFolders()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

bool installQtTranslations(const QStringList &folders)
{
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    const QStringList where = folders.isEmpty() ? qtTranslationFolders() : folders;
    bool loaded = false;
    for (const QString &folder : where) {
        if (!folder.isEmpty() && translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            loaded = true;
            break;
        }
    }
    // Leaves before the old translator is touched, so a failed call keeps the texts already
    // installed.
    if (!loaded)
        return false;
    if (QTranslator *previous = installedTranslator()) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
    installedTranslator() = translator.get();
    // The application object, its parent, owns the translator from here on.
    QCoreApplication::installTranslator(translator.release());
    return true;
}

TapbillApplication::TapbillApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    if (!installQtTranslations())
        qWarning("qtbase_zh_CN.qm not found: the toolkit's own buttons and dialogs show English texts");
    installProgramIcon();
    installWindowFit();
}

bool TapbillApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportFailed(QStringLiteral("这次操作没有完成，请检查原因！"), QString::fromUtf8(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("程序发生未知错误。"));
    }
    // An event whose handler threw is reported as not handled.
    return false;
}

} // namespace tapbill
