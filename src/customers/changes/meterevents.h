#pragma once

// The meter events: removal 拆表, reinstallation 拆表重装, base-reading correction 修改水表底度, supply
// suspension 报停 and supply resumption 恢复供水. One table, one layout; the kinds differ in their labels,
// the handler's list and what their approval writes into the archive.

#include "customers/changes/changemanageform.h"
#include "customers/changes/changeregisterform.h"
#include "platform/widgets/dbeditors.h"

namespace tapbill {

// The labels of one meter event's register window.
struct MeterEventLabels
{
    QString reading;         // the edit box on byxzds
    QString before;          // syxzds
    QString reason;          // yy
    bool readers = false;    // the handler is a meter reader (else an operator)
    bool workOrder = false;  // the 派工单号 box
};

class TMeterEventManageForm : public TChangeManageForm
{
    Q_OBJECT
public:
    TMeterEventManageForm(const ChangeKind &kind, bool handlerLast, QWidget *parent = nullptr);

protected:
    void reopenLists() override;
};

class TMeterEventRegisterForm : public TChangeRegisterForm
{
    Q_OBJECT
public:
    TMeterEventRegisterForm(const ChangeKind &kind, const MeterEventLabels &labels, QWidget *parent = nullptr);

    DbEdit *zbxh;
    DbNumberEdit *syxzds;
    DbEdit *yy;
    DbDateEdit *rq;
    DbLookupComboBox *jbr;
    DbEdit *meno;
    DbEdit *gcdh = nullptr;
};

// The removal.
class Tcbglfrm : public TMeterEventManageForm
{
    Q_OBJECT
public:
    explicit Tcbglfrm(QWidget *parent = nullptr);
};

class Tcbeditfrm : public TMeterEventRegisterForm
{
    Q_OBJECT
public:
    explicit Tcbeditfrm(QWidget *parent = nullptr);
};

// The reinstallation.
class Tzbglfrm : public TMeterEventManageForm
{
    Q_OBJECT
public:
    explicit Tzbglfrm(QWidget *parent = nullptr);
};

class Tzbeditfrm : public TMeterEventRegisterForm
{
    Q_OBJECT
public:
    explicit Tzbeditfrm(QWidget *parent = nullptr);
};

// The base-reading correction.
class Tdsglfrm : public TMeterEventManageForm
{
    Q_OBJECT
public:
    explicit Tdsglfrm(QWidget *parent = nullptr);
};

class Thdseditfrm : public TMeterEventRegisterForm
{
    Q_OBJECT
public:
    explicit Thdseditfrm(QWidget *parent = nullptr);
};

// The suspension.
class Ttbglfrm : public TMeterEventManageForm
{
    Q_OBJECT
public:
    explicit Ttbglfrm(QWidget *parent = nullptr);
};

class Ttbeditfrm : public TMeterEventRegisterForm
{
    Q_OBJECT
public:
    explicit Ttbeditfrm(QWidget *parent = nullptr);
};

// The resumption.
class Tfbglfrm : public TMeterEventManageForm
{
    Q_OBJECT
public:
    explicit Tfbglfrm(QWidget *parent = nullptr);
};

class Tfbeditfrm : public TMeterEventRegisterForm
{
    Q_OBJECT
public:
    explicit Tfbeditfrm(QWidget *parent = nullptr);
};

} // namespace tapbill
