#pragma once

#include "core/update/updatefiles.h"
#include "core/windows/windowregistry.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QSaveFile;
class QStatusBar;

namespace tapbill {

class BoundedReply;
class SearchAnimation;

// The update window "软件自动升级": fetches the server's version file from the chosen base address and,
// when the version differs from the program's, downloads the update archive into the program folder,
// starts the outside updater (through updaterLauncher()) and ends the program.
//
// Registered as "Tupfrm" (registerUpdateWindow()) and opened modally with ShowModalForm(u"Tupfrm") by
// the menu item 软件在线升级 and by the main window's `Timerupfrm` after the user agreed to update at
// start-up. It deletes itself when closed, which empties its instance slot (`upfrm`). All transfers are
// asynchronous: the window stays responsive, and 退出 (or closing it) cancels a running transfer. The
// server is held to limits (Limits): an answer too long, too slow or cut short fails like an
// unreachable address, and the archive in the program folder is replaced only by a complete download.
// Made outside the registry, it needs CreateForm<Tupfrm>() so that FormCreate() runs.
class Tupfrm : public QDialog, public FormLifecycle
{
    Q_OBJECT
public:
    explicit Tupfrm(QWidget *parent = nullptr);
    ~Tupfrm() override;

    // Fills the address box: the configured base address, then the alternatives of OVer.ini.
    void FormCreate() override;

    QLabel *Image1;                // decoration
    QComboBox *Edit1;              // the base address; its list holds the alternative addresses
    QListWidget *ListBox1;         // progress messages, one per line
    QProgressBar *ProgressBar1;    // download progress
    QStatusBar *StatusBar1;        // one panel: the progress text
    SearchAnimation *Animate1;     // shown while the archive is fetched
    QPushButton *cmd_up;           // 升级软件
    QPushButton *cmd_exit;         // 退出

    // The text of the status bar's one panel.
    QString statusText() const;
    // True while the version file or the archive is being fetched.
    bool isTransferring() const { return m_stage != Stage::Idle; }

    // What the window allows the update server: the longest version file and archive, and the time
    // each exchange may take in all. A transfer silent for update::TransferStallMs is given up sooner.
    struct Limits
    {
        qint64 maxVersionFileBytes = update::MaxVersionFileBytes;
        int versionFileTimeoutMs = update::VersionFileTimeoutMs; // also the archive's length query
        qint64 maxArchiveBytes = update::MaxArchiveBytes;
        int archiveTimeoutMs = update::ArchiveTimeoutMs;
    };
    // Before 升级软件; tests make them small.
    void setLimits(const Limits &limits) { m_limits = limits; }

public slots:
    void cmd_upClick();
    void cmd_exitClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    enum class Stage { Idle, VersionFile, ArchiveLength, Archive };

    void Edit1Change();

    void versionFileArrived();
    void startDownload();
    void archiveLengthArrived();
    void fetchArchive();
    void archiveProgress(qint64 received, qint64 total);
    void archiveArrived();
    void launchUpdater();

    BoundedReply *takeFetch();
    void cancelTransfer();
    void transferFailed();
    void endTransfer();
    void addLine(const QString &line);
    void showProgress(qint64 received, qint64 total);

    QLabel *m_statusPanel;
    QNetworkAccessManager *m_network;
    Limits m_limits;
    QPointer<BoundedReply> m_fetch;
    std::unique_ptr<QSaveFile> m_archive;
    Stage m_stage = Stage::Idle;
    bool m_cancel = false;
    QString m_baseAddress;  // the address box's text when 升级软件 was pressed
    QString m_archiveBase;  // chis/exerar: from OVer.ini, then from the downloaded version file
    QString m_archiveName;  // m_archiveBase + ".rar"
    QUrl m_archiveUrl;
    qint64 m_expected = -1; // archive length announced by the server, -1 when unknown
    qint64 m_received = 0;
};

// Registers the update window with the window registry under "Tupfrm".
void registerUpdateWindow();

} // namespace tapbill
