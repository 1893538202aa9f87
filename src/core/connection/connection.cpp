#include "core/connection/connection.h"

#include "core/rules/database_errors.h"
#include "core/settings/registryvalues.h"
#include "core/settings/systemini.h"
#include "platform/widgets/messages.h"

#include <QDir>
#include <QFileInfo>

namespace tapbill {

bool ConnectDatabase(QWidget *parent)
{
    Database *db = MainDatabase();
    db->close();
    const StartupConnection plan = PlanStartupConnection();
    if (!plan.refusal.isEmpty()) {
        showWarning(parent, plan.refusal);
        return false;
    }
    const ConnectionParams &params = plan.params;
    if (!db->open(params)) {
        qWarning("connecting to the database failed: %s", qUtf8Printable(db->error().text));
        // What the database answered goes below, in the office's words where it names a cause (a
        // file that cannot be written, a server that cannot be reached).
        const QString file = Database::embeddedFile(params); // empty for a server
        showFailure(parent, QStringLiteral("数据库登陆失败，请检查原因ii！"), databaseErrorDetail(db->error().text, file),
                    QMessageBox::Information);
        return false;
    }
    if (!RecordStartupConnection(plan))
        qWarning("the connection settings could not be recorded in %s", qUtf8Printable(SystemIniPath));
    const QString picture = registry::readString(registry::PersonalKey, registry::MainFile);
    const QString keepBuiltIn = registry::readString(registry::PersonalKey, registry::MainFileFlag);
    ImeName = registry::readString(registry::PersonalKey, registry::ImeNameValue);
    const bool usePicture = !picture.isEmpty() && QFileInfo(picture).isFile()
        && keepBuiltIn == QStringLiteral("False");
    setStartupBackgroundPicture(usePicture ? picture : QString());
    return true;
}

} // namespace tapbill
