#pragma once

// 大表抄表手工输入: the clerk keys in large-meter readings one register customer after another. The
// volume follows the readings (past the calibre's roll-over), saving writes the reading and moves the
// register forward in one transaction, and the next register customer is proposed.

#include "core/forms/toolwindow.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace tapbill {

class DataSet;
class DataSource;
class DbDateEdit;
class DbEdit;
class DbLookupComboBox;
class DbNumberEdit;
class ReadingDateEdit;

class Thanddbfrm : public ToolWindow
{
    Q_OBJECT
public:
    explicit Thanddbfrm(QWidget *parent = nullptr);

    void FormCreate() override;

    // --- handlers
    void codeExit();
    void cbrqExit();
    void cmd_saveClick();

    // "N" a new reading, "M" an existing reading being changed; kept in the hidden box bj.
    QString entryState() const;

    // --- data sets: the reading being entered (kept here until saved) and the register look-up
    DataSet *tmpcb;
    DataSet *Tjmda;

    // --- controls (member name = object name)
    DbEdit *code;
    DbEdit *hm;
    ReadingDateEdit *cbrq;
    DbDateEdit *scbrq;
    DbNumberEdit *syxzds;
    DbNumberEdit *byxzds;
    DbNumberEdit *sysl;
    DbEdit *sbxh;
    DbLookupComboBox *cby;
    QLineEdit *bj;
    QPushButton *cmd_save;
    QPushButton *cmd_exit;

private:
    void setEntryState(const QString &state);
    // A new empty reading for `number` (may be empty), keeping the reader; today as its date.
    bool freshRow(const QString &number, const QVariant &reader);
    bool openReading(const QString &number, const QDate &day);
    void nextCustomer();
    // Loads the register row of the row's number; false (told, number cleared) when there is none.
    bool loadCustomer(bool tell);
    bool customerLoaded() const;
    // The register look-up alone, the row left as it is.
    bool openLookup(const QString &number);
    void focusTo(QWidget *w);

    DataSource *m_lookup;
    std::optional<qint64> m_readingId; // the reading being changed in "M"
    bool m_busy = false;
};

} // namespace tapbill
