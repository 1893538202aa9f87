#pragma once

#include <QString>
#include <QStringList>

namespace tapbill {

// The workstation's device ports and counter switches as System.ini keeps them (section port, and
// CBset for the reading check).
struct WorkstationSettings
{
    QString cardReaderPort; // port ck_port, such as "COM3"
    QString displayPort;    // port lcd_port
    QString invoiceCode;    // port fbdm
    bool cardCharging = false;   // port 磁卡收费
    bool autoIssueCard = false;  // port 自动发卡
    bool autoUpdate = true;      // port innet (missing reads as on)
    bool mergedPrint = false;    // port prnhd (missing reads as off)
    bool noReadingCheck = false; // CBset PDXCHK
};

// What System.ini holds now; a switch is on exactly when its key is "1" (innet and prnhd missing read
// as their defaults "1" and "0").
WorkstationSettings ReadWorkstationSettings();

// Writes every key in one rewrite of System.ini (the texts trimmed, the switches "1"/"0"), then sets
// the globals that act at once: CardChargingFlag, CardReaderPort and DisplayPortNo (which changes only
// for "COM1".."COM4"). The combined-printing default is read at the next start. On failure nothing is
// written, no global changes, and `error` says why.
bool SaveWorkstationSettings(const WorkstationSettings &settings, QString *error = nullptr);

// The personal values of the workstation (registry Water/USERSET).
struct PersonalSettings
{
    QString imeName;     // imename: the input method editors switch to
    QString mainFile;    // mainfile: the main window's picture
    bool keepBuiltIn = false; // mainfilebj "True": keep the built-in picture
};

PersonalSettings ReadPersonalSettings();
// Writes the three values; false with `error` when the store cannot be written.
bool SavePersonalSettings(const PersonalSettings &settings, QString *error = nullptr);

// The input methods installed on this workstation, in the system's order. On the Linux desktop they
// are the input-method frameworks found on the program path; the desktop switches them itself.
QStringList InstalledInputMethods();

} // namespace tapbill
