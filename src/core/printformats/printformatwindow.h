#pragma once

#include "core/forms/codetableform.h"
#include "platform/report/report.h"

#include <QDate>

#include <functional>
#include <memory>

class QPushButton;

namespace tapbill {

class DataSet;
class DbMemo;

// 打印格式设置: the list of print formats (`pjgs`), each naming a template in reports/. From a row being
// edited the operator opens the report designer on its template with sample values for every variable
// that templates of the row's kind use, adjusts the layout to the pre-printed paper and saves the file.
//
// Opened modally (registerPrintFormatWindow()). Works on the shared print-format list when one is given,
// otherwise on its own list "select * from pjgs order by bh".
class Tdjgsfrm : public Tbaseform_one
{
    Q_OBJECT
public:
    explicit Tdjgsfrm(DataSet *list = nullptr, QWidget *parent = nullptr);
    ~Tdjgsfrm() override;

    DbMemo *DBMemo1;        // the note (bz)
    QPushButton *cmd_modify; // 修改格式

    // The logged-in operator's name for the samples (收费员); empty when no one is known.
    static void setOperatorNameSource(std::function<QString()> source);

    // The report component: the template being designed and its sample variables.
    Report &report() { return m_report; }

    void FormCreate() override;
    void UpdateToolbar() override;
    void cmd_newClick() override;
    virtual void cmd_modifyClick();

private:
    std::unique_ptr<DataSet> m_ownList;
    DataSet *m_list;
    Report m_report;
};

// Registers Tdjgsfrm with the window registry. `operatorName` gives the logged-in operator's name for
// the samples (it may be left empty until the session provides one).
void registerPrintFormatWindow(std::function<QString()> operatorName = {});

} // namespace tapbill
