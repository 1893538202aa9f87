/*
 * Moves the workstation's settings between plain structs and their two stores, the GBK-encoded
 * System.ini and the personal registry values. A save to System.ini runs in a fixed order: the
 * texts are trimmed and checked, all keys go out in one apply call, and only then are the running
 * program's globals changed, so a refused save leaves the globals alone. The personal settings are
 * written value by value and touch no globals. InstalledInputMethods stands apart and only looks
 * for programs on this machine.
 */
#include "core/workstation/workstationsettings.h"

#include "core/settings/registryvalues.h"
#include "core/settings/systemini.h"
#include "platform/ini/inifile.h"
#include "platform/text/gbk.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

const QString kOn = u"1"_s;
const QString kOff = u"0"_s;

// Only the exact text "1" is on; "True" or "yes" counts as off.
bool isOn(const QString &section, const QString &key)
{
    return sysini::read(section, key) == kOn;
}

IniChange change(const QString &section, const QString &key, const QString &value)
{
    return {toGbk(section), toGbk(key), toGbk(value)};
}

IniChange flag(const QString &section, const QString &key, bool on)
{
    return change(section, key, on ? kOn : kOff);
}

} // namespace

WorkstationSettings ReadWorkstationSettings()
{
    // Rereads the file first, so the values include changes made to it since it was last loaded.
    systemIni()->reload();
    WorkstationSettings s;
    s.cardReaderPort = sysini::read(sysini::SecPort, sysini::KeyCardReaderPort);
    s.displayPort = sysini::read(sysini::SecPort, sysini::KeyDisplayPort);
    s.invoiceCode = sysini::read(sysini::SecPort, sysini::KeyInvoiceCode);
    s.cardCharging = isOn(sysini::SecPort, sysini::KeyCardCharging);
    s.autoIssueCard = isOn(sysini::SecPort, sysini::KeyAutoIssueCard);
    s.autoUpdate = isOn(sysini::SecPort, sysini::KeyAutoUpdate);
    s.mergedPrint = isOn(sysini::SecPort, sysini::KeyMergedPrint);
    s.noReadingCheck = isOn(sysini::SecCBset, sysini::KeyNoReadingCheck);
    return s;
}

bool SaveWorkstationSettings(const WorkstationSettings &settings, QString *error)
{
    // The trimmed copies serve the check, the file and the globals alike, so " COM3 " is stored
    // and used as "COM3".
    const QString cardPort = settings.cardReaderPort.trimmed();
    const QString displayPort = settings.displayPort.trimmed();
    const QString invoiceCode = settings.invoiceCode.trimmed();
    const struct
    {
        QString text;
        const char16_t *name;
    } texts[] = {{cardPort, u"磁卡器串口"}, {displayPort, u"显示屏串口"}, {invoiceCode, u"发票代号"}};
    for (const auto &t : texts) {
        // The file is GBK: a character it cannot hold would come back as "?".
        if (!isGbkEncodable(t.text)) {
            if (error)
                *error = QString::fromUtf16(t.name) + u"含有不能保存的字符，请重新输入！"_s;
            return false;
        }
    }
    const QList<IniChange> changes{
        change(sysini::SecPort, sysini::KeyCardReaderPort, cardPort),
        change(sysini::SecPort, sysini::KeyDisplayPort, displayPort),
        change(sysini::SecPort, sysini::KeyInvoiceCode, invoiceCode),
        flag(sysini::SecPort, sysini::KeyCardCharging, settings.cardCharging),
        flag(sysini::SecPort, sysini::KeyAutoIssueCard, settings.autoIssueCard),
        flag(sysini::SecPort, sysini::KeyAutoUpdate, settings.autoUpdate),
        flag(sysini::SecPort, sysini::KeyMergedPrint, settings.mergedPrint),
        flag(sysini::SecCBset, sysini::KeyNoReadingCheck, settings.noReadingCheck),
    };
    IniFile *ini = systemIni();
    if (!ini->apply(changes)) {
        if (error)
            *error = u"系统参数不能写入 %1，请检查该文件是否可写。"_s.arg(ini->path());
        return false;
    }
    CardChargingFlag = settings.cardCharging ? kOn : kOff;
    CardReaderPort = cardPort;
    // The present number is passed as the fallback: "COM2" changes it, while "COM7" goes into the
    // file but leaves the number as it was.
    DisplayPortNo = DisplayPortNumber(displayPort, DisplayPortNo);
    return true;
}

PersonalSettings ReadPersonalSettings()
{
    PersonalSettings s;
    s.imeName = registry::readString(registry::PersonalKey, registry::ImeNameValue);
    s.mainFile = registry::readString(registry::PersonalKey, registry::MainFile);
    s.keepBuiltIn = registry::readString(registry::PersonalKey, registry::MainFileFlag) == u"True"_s;
    return s;
}

bool SavePersonalSettings(const PersonalSettings &settings, QString *error)
{
    // The && chain stops at the first write that fails, so the values after it are not attempted.
    const bool saved = registry::writeString(registry::PersonalKey, registry::MainFile, settings.mainFile)
        && registry::writeString(registry::PersonalKey, registry::MainFileFlag,
                                 settings.keepBuiltIn ? u"True"_s : u"False"_s)
        && registry::writeString(registry::PersonalKey, registry::ImeNameValue, settings.imeName);
    if (!saved && error)
        *error = u"个性化设置不能保存，请检查用户设置文件是否可写。"_s;
    return saved;
}

QStringList InstalledInputMethods()
{
    // Program name → the name the desktop knows the framework by.
    static const QList<QPair<QString, QString>> frameworks{
        {u"fcitx5"_s, u"fcitx5"_s}, {u"fcitx"_s, u"fcitx"_s}, {u"ibus-daemon"_s, u"ibus"_s}, {u"scim"_s, u"scim"_s}};
    QStringList found;
    for (const auto &[program, name] : frameworks) {
        // findExecutable searches PATH and returns an empty string when the program is absent.
        // With fcitx5 and ibus-daemon installed the answer is "fcitx5", "ibus"; with none of the
        // four it is an empty list.
        if (!QStandardPaths::findExecutable(program).isEmpty())
            found.append(name);
    }
    return found;
}

} // namespace tapbill
