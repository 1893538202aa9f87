/*
 * Reads and writes go through open(), which picks the INI file or the per-user native store on
 * every call, so a new storage path affects the next access.
 */
#include "core/settings/registryvalues.h"

#include <QSettings>

namespace tapbill::registry {

namespace {
QString &storageFile()
{
    static QString path;
    return path;
}
} // namespace

void setStorageFile(const QString &path)
{
    storageFile() = path;
}

std::unique_ptr<QSettings> open()
{
    if (!storageFile().isEmpty())
        return std::make_unique<QSettings>(storageFile(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, OrganizationName);
}

QString readString(const QString &key, const QString &name)
{
    const auto s = open();
    return s->value(key + u'/' + name).toString();
}

bool writeString(const QString &key, const QString &name, const QString &value)
{
    const auto s = open();
    s->setValue(key + u'/' + name, value);
    // QSettings may delay writing; without sync() the status below could miss a failed write.
    s->sync();
    return s->status() == QSettings::NoError;
}

} // namespace tapbill::registry
