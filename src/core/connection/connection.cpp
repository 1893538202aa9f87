#include "core/connection/connection.h"

#include "core/settings/registryvalues.h"
#include "core/settings/systemini.h"
#include "platform/widgets/messages.h"

#include <QFileInfo>

namespace tapbill {

bool ConnectDatabase(QWidget *parent)
{
    Database *db = MainDatabase();
    db->close();
    if (!db->open(ConnectionParamsFromGlobals())) {
        qWarning("connecting to the database failed: %s", qUtf8Printable(db->error().text));
        showInformation(parent, QStringLiteral("数据库登陆失败，请检查原因ii！"));
        return false;
    }
    const QString picture = registry::readString(registry::PersonalKey, registry::MainFile);
    const QString keepBuiltIn = registry::readString(registry::PersonalKey, registry::MainFileFlag);
    ImeName = registry::readString(registry::PersonalKey, registry::ImeNameValue);
    const bool usePicture = !picture.isEmpty() && QFileInfo(picture).isFile()
        && keepBuiltIn == QStringLiteral("False");
    setStartupBackgroundPicture(usePicture ? picture : QString());
    return true;
}

} // namespace tapbill
