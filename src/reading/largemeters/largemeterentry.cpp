/*
 * Runs the manual entry window on two data sets: tmpcb holds the one reading being typed, and
 * Tjmda the register row of its customer. Leaving the number box fills it up and loads the
 * customer, leaving the date box looks for a reading of that day and offers to change it, and
 * saving checks the row, works out the daily average and hands all to saveManualReading. The state
 * in bj and m_readingId together decide between insert and update, so they change together in
 * freshRow and openReading. After a save or a declined change, nextCustomer starts the next row.
 */
#include "reading/largemeters/largemeterentry.h"

#include "core/datamodule/datamodule.h"
#include "core/forms/focusleave.h"
#include "core/forms/formbuilder.h"
#include "core/helpers/formhelpers.h"
#include "core/rules/customer_code.h"
#include "customers/services/customer_lists.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/widgets/dbeditors.h"
#include "platform/widgets/messages.h"
#include "reading/entry/readingentry.h"
#include "reading/largemeters/largemeter_rules.h"
#include "reading/largemeters/largemeter_service.h"
#include "reading/largemeters/largemeterwindows.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

// An invalid day gives a null date-time, so an absent date stays absent.
QDateTime midnight(const QDate &day)
{
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

} // namespace

Thanddbfrm::Thanddbfrm(QWidget *parent)
    : ToolWindow(parent)
{
    setWindowTitle(u"大表抄表手工输入"_s);

    tmpcb = new DataSet(readingsOfDaySql(), this);
    tmpcb->setObjectName(u"tmpcb"_s);
    // The reading lives here until the save writes it with the register.
    tmpcb->setBatchMode(true);
    Tjmda = new DataSet(manualEntryLookupSql(), this);
    Tjmda->setObjectName(u"Tjmda"_s);
    Tjmda->setReadOnly(true);
    // hm and sbxh are shown from the register look-up through this source; the boxes made by the
    // form builder work on tmpcb through main_dbf.
    m_lookup = new DataSource(Tjmda, this);
    main_dbf->setDataSet(tmpcb);

    // Follows both readings. While either is null the volume stays as it was. The roll-over counts
    // only when the loaded register row belongs to the number in the reading; otherwise 0 is used,
    // so another customer's calibre never enters the sum.
    const auto volume = [this](Field &f) {
        DataSet &ds = *f.dataSet();
        const Field &previous = ds.fieldByName(u"syxzds"_s);
        const Field &current = ds.fieldByName(u"byxzds"_s);
        if (previous.isNull() || current.isNull())
            return;
        const qint64 rollOver = customerLoaded() ? Tjmda->fieldByName(u"kdjxz"_s).asLargeInt() : 0;
        ds.setValue(u"sysl"_s, manualEntryVolume(previous.asLargeInt(), current.asLargeInt(), rollOver));
    };
    tmpcb->onFieldChange(u"syxzds"_s, volume);
    tmpcb->onFieldChange(u"byxzds"_s, volume);

    QVBoxLayout *root = rootLayout();
    root->setContentsMargins(10, 8, 10, 8);
    auto *area = new QWidget(this);
    root->addWidget(area);
    FormBuilder b(area, main_dbf, 2);
    b.setLabelPrefix(u"lbl_"_s).setLookupWidth(110);
    code = b.add<DbEdit>(u"code"_s, u"用户编号"_s);
    code->setMaxLength(10);
    hm = new DbEdit(area);
    hm->setObjectName(u"hm"_s);
    hm->setDataSource(m_lookup);
    hm->setDataField(u"hm"_s);
    hm->setForcedReadOnly(true);
    hm->setFocusPolicy(Qt::NoFocus);
    b.place(u"用户名称"_s, hm);
    cbrq = b.make<ReadingDateEdit>(u"cbrq"_s);
    b.place(u"抄表日期"_s, cbrq);
    scbrq = b.add<DbDateEdit>(u"scbrq"_s, u"上次抄表日期"_s);
    syxzds = b.add<DbNumberEdit>(u"syxzds"_s, u"上期行度"_s);
    byxzds = b.add<DbNumberEdit>(u"byxzds"_s, u"本期行度"_s);
    sysl = b.add<DbNumberEdit>(u"sysl"_s, u"实用度数"_s);
    // The volume is only derived from the two readings, never typed, so the box takes neither
    // input nor focus.
    sysl->setForcedReadOnly(true);
    sysl->setFocusPolicy(Qt::NoFocus);
    sbxh = new DbEdit(area);
    sbxh->setObjectName(u"sbxh"_s);
    sbxh->setDataSource(m_lookup);
    sbxh->setDataField(u"sbxh"_s);
    sbxh->setForcedReadOnly(true);
    sbxh->setFocusPolicy(Qt::NoFocus);
    b.place(u"水表口径"_s, sbxh);
    cby = b.lookup(u"cby"_s, u"抄表员"_s, customerLists().cbyk, u"bh"_s, u"name"_s);
    bj = new QLineEdit(area);
    bj->setObjectName(u"bj"_s);
    bj->setVisible(false);

    cmd_save = new QPushButton(u"保存(&S)"_s, this);
    cmd_save->setObjectName(u"cmd_save"_s);
    cmd_exit = new QPushButton(u"返回(&X)"_s, this);
    cmd_exit->setObjectName(u"cmd_exit"_s);
    addCommandRow({cmd_save, cmd_exit});
    // The tab order passes over hm, sysl and sbxh, which take no focus.
    setTabOrder(code, cbrq);
    setTabOrder(cbrq, scbrq);
    setTabOrder(scbrq, syxzds);
    setTabOrder(syxzds, byxzds);
    setTabOrder(byxzds, cby);
    setTabOrder(cby, cmd_save);
    setTabOrder(cmd_save, cmd_exit);

    whenLeaving(this, code, [this] { codeExit(); });
    whenLeaving(this, cbrq, [this] { cbrqExit(); });
    connect(cmd_save, &QPushButton::clicked, this, [this] { cmd_saveClick(); });
    bindClose(cmd_exit);
    resize(560, 260);
}

void Thanddbfrm::FormCreate()
{
    RightCode = u"D040"_s;
    ToolWindow::FormCreate();
    // The reader list is opened before the first row, whose cby box looks its names up there.
    ReopenDataSet(customerLists().cbyk);
    freshRow(QString(), QVariant());
}

QString Thanddbfrm::entryState() const
{
    return bj->text();
}

void Thanddbfrm::setEntryState(const QString &state)
{
    bj->setText(state);
}

void Thanddbfrm::focusTo(QWidget *w)
{
    if (w && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

// Comparing the numbers matters: after the number in tmpcb changes, Tjmda may still hold the
// previous customer, and its roll-over and name must not count for the new one.
bool Thanddbfrm::customerLoaded() const
{
    return Tjmda->isActive() && !Tjmda->isEmpty() && tmpcb->isActive()
        && Tjmda->value(u"code"_s).toString() == tmpcb->value(u"code"_s).toString();
}

bool Thanddbfrm::freshRow(const QString &number, const QVariant &reader)
{
    m_readingId.reset();
    Tjmda->close();
    tmpcb->close();
    // Null parameters match no row, so the open brings only the columns of cb_db and the append
    // adds the single empty row to type in.
    tmpcb->setParam(u"code"_s, QVariant(QMetaType::fromType<QString>()));
    tmpcb->setParam(u"day"_s, QDateTime());
    tmpcb->setParam(u"nextDay"_s, QDateTime());
    if (!tmpcb->open() || !tmpcb->append()) {
        ReportError(tmpcb->lastError(), this);
        return false;
    }
    tmpcb->setValue(u"cbrq"_s, midnight(Clock::today()));
    // The number is only proposed here and the customer is not loaded yet; that happens when the
    // number box is left, or at the latest in cmd_saveClick.
    if (!number.isEmpty())
        tmpcb->setValue(u"code"_s, number);
    tmpcb->setValue(u"cby"_s, reader);
    cbrq->setDate(Clock::today());
    setEntryState(u"N"_s);
    focusTo(code);
    return true;
}

bool Thanddbfrm::openReading(const QString &number, const QDate &day)
{
    std::optional<qint64> id;
    Database *db = dataform().ADOConnection1();
    QString error;
    // Looked up before tmpcb is closed, so that a failure here leaves the typed row untouched.
    if (!db || !findReadingOfDay(*db, number, day, &id, &error) || !id) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
        return false;
    }
    tmpcb->close();
    tmpcb->setParam(u"code"_s, number);
    tmpcb->setParam(u"day"_s, midnight(day));
    tmpcb->setParam(u"nextDay"_s, midnight(day.addDays(1)));
    if (!tmpcb->open() || tmpcb->isEmpty()) {
        ReportError(tmpcb->lastError(), this);
        // tmpcb has lost its former row by now; a fresh one keeps the window usable.
        freshRow(number, QVariant());
        return false;
    }
    // Taken from the row actually opened, so the later update goes to the reading on screen.
    m_readingId = tmpcb->fieldByName(u"id"_s).asLargeInt();
    tmpcb->edit();
    setEntryState(u"M"_s);
    return true;
}

bool Thanddbfrm::openLookup(const QString &number)
{
    // Closed before the parameter changes, so the reopening runs the query with the new number.
    Tjmda->close();
    Tjmda->setParam(u"code"_s, number);
    return ReopenDataSet(Tjmda);
}

bool Thanddbfrm::loadCustomer(bool tell)
{
    if (!openLookup(tmpcb->value(u"code"_s).toString()))
        return false;
    if (Tjmda->isEmpty()) {
        if (tell)
            ShowInfo(u"此编号用户资料不存在！"_s, this);
        // Number and box are both cleared, so that a save straight afterwards stops at the empty
        // number.
        tmpcb->setValue(u"code"_s, QVariant());
        code->setText(QString());
        focusTo(code);
        return false;
    }
    const QVariant registerDate = Tjmda->value(u"cbrq"_s);
    // The register's latest reading becomes the previous one of the new row: its cbrq goes to
    // scbrq, its byxzds to syxzds and its rysl to srysl. A register row without a date leaves
    // scbrq empty, and the clerk must fill it before saving.
    tmpcb->setValue(u"scbrq"_s, registerDate.isValid() ? QVariant(midnight(registerDate.toDateTime().date())) : QVariant());
    tmpcb->setValue(u"syxzds"_s, Tjmda->value(u"byxzds"_s));
    tmpcb->setValue(u"srysl"_s, Tjmda->value(u"rysl"_s));
    // The reading carries the customer's sequence number and calibre, so that the readings list finds
    // it by book and calibre.
    tmpcb->setValue(u"zbxh"_s, Tjmda->value(u"zbxh"_s));
    tmpcb->setValue(u"sbxh"_s, Tjmda->value(u"sbxh"_s));
    return true;
}

void Thanddbfrm::codeExit()
{
    if (m_busy)
        return;
    // Shared with cbrqExit: a message or focus change in here may set off a leave handler, which
    // then returns at once. The guard below releases the flag on every way out.
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    code->commit();
    const QString typed = code->text().trimmed();
    if (typed.isEmpty() || !tmpcb->isActive())
        return;
    // Loading again in "M" would put the register's values over the stored ones; when the register
    // already holds this very reading, its own byxzds would become its syxzds.
    const QString number = CodeZeroPad(typed, dataform().syscscodelen(), true);
    // A reading opened for changing keeps what it holds while its number stays.
    if (entryState() == u"M" && number == tmpcb->value(u"code"_s).toString() && customerLoaded())
        return;
    if (!tmpcb->isEditing())
        tmpcb->edit();
    tmpcb->setValue(u"code"_s, number);
    code->setText(number);
    loadCustomer(true);
}

void Thanddbfrm::cbrqExit()
{
    if (m_busy || !tmpcb->isActive())
        return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    const QString number = tmpcb->value(u"code"_s).toString();
    if (number.isEmpty()) {
        focusTo(code);
        return;
    }
    if (cbrq->isEmpty()) {
        ShowInfo(u"请输入抄表日期！"_s, this);
        focusTo(cbrq);
        return;
    }
    Database *db = dataform().ADOConnection1();
    if (!db)
        return;
    std::optional<qint64> existing;
    QString error;
    if (!findReadingOfDay(*db, number, cbrq->value(), &existing, &error)) {
        ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
        return;
    }
    // In "M" the reading finds itself, which is no conflict. In "N" m_readingId is empty, so any
    // reading found leads to the question.
    if (!existing || existing == m_readingId)
        return;
    if (askYesNo(this, u"此日期的抄表资料已输入，是否修改？"_s, u"提示信息"_s, QMessageBox::Yes)) {
        if (openReading(number, cbrq->value())) {
            // Only the look-up is opened, for the roll-over and the shown name; loadCustomer would
            // overwrite the previous reading just read from cb_db.
            if (!customerLoaded())
                openLookup(number);
            focusTo(syxzds);
        }
        return;
    }
    // Declining drops the typed row and goes on to the next register number.
    nextCustomer();
}

void Thanddbfrm::nextCustomer()
{
    // Reader and number are read before freshRow closes tmpcb. With no number the search starts at
    // the first register customer; after the last one, or when the look-up fails, the new row has
    // no number.
    const QVariant reader = tmpcb->isActive() ? tmpcb->value(u"cby"_s) : QVariant();
    const QString from = tmpcb->isActive() ? tmpcb->value(u"code"_s).toString() : QString();
    QString next;
    QString error;
    Database *db = dataform().ADOConnection1();
    if (db && !nextRegisterCode(*db, from, &next, &error))
        ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
    freshRow(next, reader);
}

void Thanddbfrm::cmd_saveClick()
{
    // The flag is tested but not set here, since codeExit below would otherwise return without
    // doing anything.
    if (m_busy || !tmpcb->isActive())
        return;
    code->commit();
    // The box can hold a number that the row has not taken over yet; codeExit brings the two
    // together before anything is checked.
    if (!code->text().trimmed().isEmpty()
        && CodeZeroPad(code->text(), dataform().syscscodelen(), true) != tmpcb->value(u"code"_s).toString())
        codeExit();
    if (!tmpcb->commitEditors())
        return;
    const QString number = tmpcb->value(u"code"_s).toString();
    if (number.isEmpty()) {
        focusTo(code);
        return;
    }
    // Catches a proposed number whose box was never left, so that the previous reading and calibre
    // are filled in before the save.
    if (!customerLoaded() && !loadCustomer(true))
        return;
    if (cbrq->isEmpty()) {
        ShowInfo(u"请输入抄表日期！"_s, this);
        focusTo(cbrq);
        return;
    }
    const QDate previous = tmpcb->fieldByName(u"scbrq"_s).isNull() ? QDate() : tmpcb->fieldByName(u"scbrq"_s).asDate();
    if (!previous.isValid()) {
        ShowInfo(u"请输入上次抄表日期！"_s, this);
        focusTo(scbrq);
        return;
    }
    const QDate day = cbrq->value();
    // The previous date must lie strictly before the reading, which leaves at least one day for
    // the average to divide by.
    if (previous >= day) {
        ShowInfo(u"抄表日期不对！"_s, this);
        focusTo(cbrq);
        return;
    }
    if (!tmpcb->isEditing())
        tmpcb->edit();
    tmpcb->setValue(u"cbrq"_s, midnight(day));
    Database *db = dataform().ADOConnection1();
    if (!db)
        return;
    if (entryState() == u"N") {
        std::optional<qint64> existing;
        QString error;
        if (!findReadingOfDay(*db, number, day, &existing, &error)) {
            ReportFailed(u"数据读取失败，请检查原因！"_s, error, this);
            return;
        }
        // Back to the date without a message: leaving that box runs cbrqExit, which asks whether
        // to change the existing reading.
        if (existing) {
            focusTo(cbrq);
            return;
        }
    }
    // A volume of 100 over 30 days gives (200 + 30) / 60 = 3 per day.
    const std::optional<qint64> average = dailyVolume(tmpcb->fieldByName(u"sysl"_s).asLargeInt(), previous, day);
    tmpcb->setValue(u"rysl"_s, average ? QVariant(*average) : QVariant());

    ManualReading reading;
    for (const QString &column : largeMeterReadingColumns())
        reading.row.insert(column, tmpcb->field(column) && !tmpcb->field(column)->isNull() ? tmpcb->value(column) : QVariant());
    // The checked dates replace the field values; saveManualReading turns them into midnight
    // date-times.
    reading.row.insert(u"cbrq"_s, day);
    reading.row.insert(u"scbrq"_s, previous);
    // Without an id the save inserts, with one it updates that row.
    reading.id = entryState() == u"M" ? m_readingId : std::nullopt;
    QString error;
    switch (saveManualReading(*db, reading, &error)) {
    case ManualSaveOutcome::Saved:
        nextCustomer();
        return;
    case ManualSaveOutcome::Duplicate:
        // Another workstation entered the day after the check above. As after a failure, the typed
        // row stays for correction.
        focusTo(cbrq);
        return;
    case ManualSaveOutcome::Failed:
        reportSaveFailure(error);
        return;
    }
}

} // namespace tapbill
