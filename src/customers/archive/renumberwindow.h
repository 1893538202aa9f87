#pragma once

// The small window that gives a record a new key: the record's present key (and what else tells the
// operator which record it is) shown read-only, the new key typed below, 存盘 and 返回(&X). The customer
// number and the mailing record's key are renumbered through it, each with its own service and texts.

#include "core/forms/toolwindow.h"

#include <QList>
#include <QSize>
#include <QString>

class QLineEdit;
class QPushButton;

namespace tapbill {

struct RenumberSetup
{
    struct Box
    {
        QString name;
        QString caption;
    };
    QString title;
    QList<Box> shown; // read-only, the present key first
    Box typed;        // the new key
    QString noKeyText;  // the new key is missing
    QString takenText;  // the new key belongs to another record
    QSize size;
};

// How a renumbering ended, as the window tells it.
enum class RenumberStep {
    NoKey,     // noKeyText, back to the new key
    KeyTaken,  // takenText, back to the new key
    Failed,    // "存盘失败，请检查原因！" with the reason
    Renumbered,
};

class RenumberWindow : public ToolWindow
{
    Q_OBJECT
public:
    explicit RenumberWindow(const RenumberSetup &setup, QWidget *parent = nullptr);

    // The new key takes the focus.
    void FormShow() override;
    virtual void cmd_saveClick() = 0;

    QPushButton *cmd_save;
    QPushButton *cmd_exit;

protected:
    // The read-only box `index` of the setup's shown ones.
    QLineEdit *shownBox(int index) const { return m_shown.at(index); }
    QLineEdit *typedBox() const { return m_typed; }
    // Tells the operator how it ended; true when renumbered. `reason` is what the database answered,
    // or empty when there was no database to ask.
    bool renumbered(RenumberStep step, const QString &reason);

private:
    RenumberSetup m_setup;
    QList<QLineEdit *> m_shown;
    QLineEdit *m_typed;
};

} // namespace tapbill
