/*
 * Builds a form of read-only boxes and one typed box from a setup, and turns the outcome of a
 * renumbering into messages. A derived window implements cmd_saveClick, runs its own service there
 * and hands the outcome to renumbered, whose true result tells it to go on.
 */
#include "customers/archive/renumberwindow.h"

#include "core/helpers/formhelpers.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tapbill {

using namespace Qt::StringLiterals;

RenumberWindow::RenumberWindow(const RenumberSetup &setup, QWidget *parent)
    : ToolWindow(parent)
    , m_setup(setup)
{
    setWindowTitle(setup.title);
    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(16, 14, 16, 10);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    const auto box = [this, form](const RenumberSetup::Box &b) {
        auto *e = new QLineEdit(this);
        e->setObjectName(b.name);
        form->addRow(b.caption, e);
        return e;
    };
    // Appended in setup order, which is the order shownBox counts by.
    for (const RenumberSetup::Box &b : setup.shown) {
        QLineEdit *e = box(b);
        e->setReadOnly(true);
        m_shown.append(e);
    }
    m_typed = box(setup.typed);
    root->addLayout(form);
    cmd_save = new QPushButton(u"存盘"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    root->addSpacing(6);
    addCommandRow({cmd_save, cmd_exit});
    // The virtual call is made at click time, so the derived window's save runs although the
    // connection is made in the base constructor.
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    bindClose(cmd_exit);
    resize(setup.size);
}

void RenumberWindow::FormShow()
{
    ToolWindow::FormShow();
    m_typed->setFocus();
}

bool RenumberWindow::renumbered(RenumberStep step, const QString &reason)
{
    switch (step) {
    case RenumberStep::NoKey:
        ShowInfo(m_setup.noKeyText, this);
        m_typed->setFocus();
        return false;
    case RenumberStep::KeyTaken:
        ShowInfo(m_setup.takenText, this);
        m_typed->setFocus();
        return false;
    // Only this outcome uses reason; the two key outcomes take their text from the setup and
    // return the operator to the typed box.
    case RenumberStep::Failed:
        reportSaveFailure(reason);
        return false;
    case RenumberStep::Renumbered:
        break;
    }
    return true;
}

} // namespace tapbill
