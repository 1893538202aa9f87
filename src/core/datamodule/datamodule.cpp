#include "core/datamodule/datamodule.h"

#include "core/connection/connection_service.h"
#include "core/rules/late_fee_calendar.h"
#include "core/session/session.h"
#include "platform/data/clock.h"
#include "platform/data/database.h"
#include "platform/data/field.h"
#include "platform/data/sqltext.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace tapbill {

namespace {

QPointer<Tdataform> g_dataform;

// Codes that are numbers kept as text ("15", "100", "20") sort as numbers when left-filled with
// zeros to the column's width of six.
QString numericOrder(const QString &column)
{
    return u"SUBSTR('000000', 1, 6 - LENGTH("_s + column + u")) || "_s + column;
}

void setFormat(DataSet *ds, const QString &field, const QString &format)
{
    ds->declareField(field)->setDisplayFormat(format);
}

void setLabel(DataSet *ds, const QString &field, const QString &label)
{
    ds->declareField(field)->setDisplayLabel(label);
}

Field *lookup(DataSet *ds, const QString &name, const QString &keyField, DataSet *list, const QString &listKey,
              const QString &result, const QString &label = {})
{
    Field *f = ds->addLookupField(name, keyField, list, listKey, result);
    if (f && !label.isEmpty())
        f->setDisplayLabel(label);
    return f;
}

QDate today()
{
    return Clock::today();
}

} // namespace

Tdataform::Tdataform(Database *connection, QObject *parent)
    : QObject(parent)
{
    setObjectName(u"dataform"_s);

    chk_data = make(u"chk_data"_s, {}, {});
    useright = make(u"useright"_s, u"select * from useright where user_id = :dh order by pbh"_s, {u"useright"_s}, true);
    login = make(u"login"_s, u"select dm as dh, xm, pw as pw, cnje, lsh, sf_no, wf_no from mmk order by dm"_s,
                 {u"mmk"_s});
    pn = make(u"pn"_s, u"select pename, pcname from pn order by pename"_s, {u"pn"_s}, true);
    login1 = make(u"login1"_s, u"select dm as dh, xm, pw as pw from mmk order by dm"_s, {u"mmk"_s}, true);
    // Only rights whose function is named in pn; the name comes along for the editor's grid.
    useright1 = make(u"useright1"_s,
                     u"select a.*, b.pcname from useright a inner join pn b on b.pename = a.pename "
                     u"where a.user_id = :id order by a.pbh"_s,
                     {u"useright"_s, u"pn"_s}, true);
    useright1->setUpdateTable(u"useright"_s);
    useright1->setKeyFields({u"user_id"_s, u"pename"_s});
    hbjl = make(u"hbjl"_s, u"select * from hbjl order by code"_s, {u"hbjl"_s});
    ratesb = make(u"ratesb"_s, u"select * from ratesb order by "_s + numericOrder(u"sbxh"_s), {u"ratesb"_s});
    hbyy = make(u"hbyy"_s, u"select * from hbyy order by bh"_s, {u"hbyy"_s});
    cbjda = make(u"cbjda"_s, u"select * from cbjda order by parent, bh"_s, {u"cbjda"_s});
    sblx = make(u"sblx"_s, u"select * from sblx order by "_s + numericOrder(u"lxbh"_s), {u"sblx"_s});
    cbyk = make(u"cbyk"_s, u"select * from cbyk order by bh"_s, {u"cbyk"_s});
    cbzq = make(u"cbzq"_s, u"select * from cbzq order by e01"_s, {u"cbzq"_s});
    jffs = make(u"jffs"_s, u"select * from jffs order by d1"_s, {u"jffs"_s});
    rate = make(u"rate"_s, u"select yslb as lb, yhlb, price, fjf, price as dj from rate order by yslb"_s, {u"rate"_s});
    pwlb = make(u"pwlb"_s, u"select * from pwlb order by a1"_s, {u"pwlb"_s});
    bhlb = make(u"bhlb"_s, u"select * from bhlb order by tsdm"_s, {u"bhlb"_s});
    zbbh = make(u"zbbh"_s, u"select * from bhlb order by tsdm"_s, {u"bhlb"_s});
    cnjrq = make(u"cnjrq"_s, u"select * from cnjrq limit 1"_s, {u"cnjrq"_s});
    // The due date is worked out here rather than by the database (see the field rq below).
    Tcnjrq = make(u"Tcnjrq"_s, u"select a1, a3 from cnjrq limit 1"_s, {u"cnjrq"_s});
    Tcnjrq->setReadOnly(true);
    // Rows in the order they were entered, as the office database returned them without an order.
    cnjts = make(u"cnjts"_s, u"select * from cnjts order by id"_s, {u"cnjts"_s});
    dnhmjl = make(u"dnhmjl"_s, u"select * from dnhmjl order by rq, id"_s, {u"dnhmjl"_s});
    dnratejl = make(u"dnratejl"_s, u"select * from dnratejl order by rq, id"_s, {u"dnratejl"_s});
    dnxhjl = make(u"dnxhjl"_s, u"select * from dnxhjl order by rq, id"_s, {u"dnxhjl"_s});
    dncbjl = make(u"dncbjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s});
    dnzbjl = make(u"dnzbjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s});
    dndsjl = make(u"dndsjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s});
    dntbjl = make(u"dntbjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s});
    dnfbjl = make(u"dnfbjl"_s, u"select * from dncbjl order by rq, id"_s, {u"dncbjl"_s});
    dnyhzhjl = make(u"dnyhzhjl"_s, u"select * from dnyhzhjl order by rq, id"_s, {u"dnyhzhjl"_s});
    yflb = make(u"yflb"_s, u"select * from yflb order by b1"_s, {u"yflb"_s});
    gsfs = make(u"gsfs"_s, u"select * from gsfs order by c1"_s, {u"gsfs"_s});
    gslb = make(u"gslb"_s, u"select * from gslb order by a1"_s, {u"gslb"_s});
    wwflb = make(u"wwflb"_s, u"select * from wwflb order by bh"_s, {u"wwflb"_s});
    jmda_db = make(u"jmda_db"_s, u"select * from jmda_db order by code"_s, {u"jmda_db"_s, u"jmda"_s});
    jmda = make(u"jmda"_s, defaultJmdaStatement(), {u"jmda"_s});
    Tjmda = make(u"Tjmda"_s, u"select code, dz, phone from jmda order by code"_s, {u"jmda"_s});
    report = make(u"report"_s, u"select * from report order by bh"_s, {u"report"_s});
    cbzf = make(u"cbzf"_s, u"select * from cbzf where 1 = 0"_s, {u"cbzf"_s});
    qtsf = make(u"qtsf"_s, u"select * from qtsf order by id"_s, {u"qtsf"_s});
    qtxm = make(u"qtxm"_s, u"select * from qtxm order by bh"_s, {u"qtxm"_s});
    skfs = make(u"skfs"_s, u"select * from skfs order by bh"_s, {u"skfs"_s});
    dkyh = make(u"dkyh"_s, u"select * from dkyh order by yhbh"_s, {u"dkyh"_s});
    pjgs = make(u"pjgs"_s, u"select * from pjgs order by bh"_s, {u"pjgs"_s});
    fkjl = make(u"fkjl"_s, u"select * from fkzl where 1 = 0 order by code"_s, {u"fkzl"_s});
    ytzl = make(u"ytzl"_s, u"select * from ytzl order by zbxh"_s, {u"ytzl"_s});
    kkyy = make(u"kkyy"_s, u"select * from kkyy order by bh"_s, {u"kkyy"_s});
    jtbhs = make(u"jtbhs"_s, u"select * from jtbhs where bh = :bh order by jb"_s, {u"jtbhs"_s}, true);
    jtlb = make(u"jtlb"_s, u"select * from jtlb order by bh"_s, {u"jtlb"_s});
    cbts = make(u"cbts"_s, u"select * from cbts"_s, {u"cbts"_s});
    zbzl = make(u"zbzl"_s, u"select * from zbzl order by zbbh"_s, {u"zbzl"_s});
    sbzt = make(u"sbzt"_s, u"select * from sbzt order by ztbh"_s, {u"sbzt"_s});
    qh = make(u"qh"_s, u"select * from cbjda where lb = 0 order by parent, bh"_s, {u"cbjda"_s});
    cbch = make(u"cbch"_s, u"select * from cbjda where lb = 1 order by parent, bh"_s, {u"cbjda"_s});
    syscs = make(u"syscs"_s, u"select * from syscs"_s, {u"syscs"_s});
    syscs1 = make(u"syscs1"_s, u"select * from syscs1"_s, {u"syscs1"_s});
    dxdm = make(u"dxdm"_s, u"select * from dxdm order by bh"_s, {u"dxdm"_s}, true);
    dxzh = make(u"dxzh"_s, u"select * from dxzh order by bh"_s, {u"dxzh"_s});

    rate_s = source(rate);
    pwlb_s = source(pwlb);
    login_s = source(login);
    cbyk_s = source(cbyk);
    cbjda_s = source(cbjda);
    bhlb_s = source(bhlb);
    report_s = source(report);
    jffs_s = source(jffs);
    ratesb_s = source(ratesb);
    hbyy_s = source(hbyy);
    qtxm_s = source(qtxm);
    skfs_s = source(skfs);
    cnjrq_s = source(cnjrq);
    dkyh_s = source(dkyh);
    cbzq_s = source(cbzq);
    ytzl_s = source(ytzl);
    jtlb_s = source(jtlb);
    zbzl_s = source(zbzl);
    wwflb_s = source(wwflb);
    sblx_s = source(sblx);
    gsfs_s = source(gsfs);
    gslb_s = source(gslb);
    yflb_s = source(yflb);
    sbzt_s = source(sbzt);
    qh_s = source(qh);
    cbch_s = source(cbch);

    setUpFields();
    setUpDefaults();
    setUpHandlers();
    setConnection(connection);

    // A test connection in the connection dialog closed the lists; the rights must be back before the
    // next window asks for them.
    addConnectionDialogClosedHook([self = QPointer<Tdataform>(this)] {
        if (!self || !self->m_rightsWereOpen || self->useright->isActive())
            return;
        if (self->useright->open())
            self->useright->first();
        self->m_rightsWereOpen = false;
    });
}

Tdataform::~Tdataform()
{
    if (m_closingConnection)
        disconnect(m_closingConnection);
}

QString Tdataform::defaultJmdaStatement()
{
    return u"select a.* from jmda a where 1 = 0 order by a.code"_s;
}

DataSet *Tdataform::make(const QString &name, const QString &sql, const QStringList &tables, bool batch)
{
    auto *ds = new DataSet(sql, this);
    ds->setObjectName(name);
    ds->setBatchMode(batch);
    ds->setShared(true);
    m_dataSets.append(ds);
    m_byName.insert(name.toLower(), ds);
    m_tables.insert(name.toLower(), tables);
    return ds;
}

DataSource *Tdataform::source(DataSet *dataSet)
{
    auto *s = new DataSource(dataSet, this);
    const QString name = dataSet->objectName() + u"_s"_s;
    s->setObjectName(name);
    m_sources.insert(name.toLower(), s);
    return s;
}

void Tdataform::setUpFields()
{
    setLabel(login, u"dh"_s, u"编号"_s);
    setLabel(login, u"xm"_s, u"姓名"_s);
    setFormat(login, u"cnje"_s, u"0.00"_s);

    lookup(hbjl, u"Tyymc"_s, u"yybh"_s, hbyy, u"bh"_s, u"yymc"_s, u"换表原因"_s);
    setFormat(hbjl, u"dj"_s, u"0.00"_s);

    setFormat(rate, u"fjf"_s, u".0.00"_s);
    setFormat(rate, u"price"_s, u"0.000"_s);
    setFormat(rate, u"dj"_s, u"0.000"_s);
    rate->declareField(u"dj"_s)->setEditFormat(u"0.000"_s);

    setFormat(pwlb, u"a3"_s, u"0.00"_s);
    setFormat(pwlb, u"a5"_s, u"0.00"_s);
    setFormat(cnjrq, u"a5"_s, u"0.00"_s);
    setFormat(wwflb, u"dj"_s, u"0.0000"_s);
    setFormat(jtbhs, u"bl"_s, u"0.000"_s);

    // rq: the day before the date (:cyear, :cmonth, day a1) moved a3 months on; null when the
    // parameters cannot give a date.
    Tcnjrq->addCalculatedField(u"rq"_s, FieldType::Date, [](const DataSet &ds, int row) -> QVariant {
        const Checked<QDate> due = LateFeeDueDate(ds.param(u"cyear"_s).toInt(), ds.param(u"cmonth"_s).toInt(),
                                                  ds.valueAt(row, u"a1"_s).toString(),
                                                  int(Money::fromVariant(ds.valueAt(row, u"a3"_s)).rounded(0).raw()
                                                      / Money::Scale));
        return due ? QVariant(*due) : QVariant();
    });

    lookup(dnhmjl, u"Tjjrxm"_s, u"jbr"_s, login, u"dh"_s, u"xm"_s, u"经办人"_s);
    lookup(dnratejl, u"Told_yslb"_s, u"old_yslb"_s, rate, u"lb"_s, u"yhlb"_s);
    lookup(dnratejl, u"Tnew_yslb"_s, u"new_yslb"_s, rate, u"lb"_s, u"yhlb"_s);
    lookup(dnratejl, u"Told_pwlb"_s, u"old_pwlb"_s, pwlb, u"a1"_s, u"a2"_s);
    lookup(dnratejl, u"Tnew_pwlb"_s, u"new_pwlb"_s, pwlb, u"a1"_s, u"a2"_s);
    lookup(dnratejl, u"Tjbr"_s, u"jbr"_s, login, u"dh"_s, u"xm"_s);
    lookup(dnxhjl, u"Tjbr"_s, u"jbr"_s, login, u"dh"_s, u"xm"_s);
    lookup(dncbjl, u"Tjbr"_s, u"jbr"_s, cbyk, u"bh"_s, u"name"_s, u"拆表人员"_s);
    lookup(dnzbjl, u"Tjbr"_s, u"jbr"_s, cbyk, u"bh"_s, u"name"_s, u"装表人员"_s);
    lookup(dndsjl, u"Tjbr"_s, u"jbr"_s, login, u"dh"_s, u"xm"_s);
    lookup(dntbjl, u"Tjbr"_s, u"jbr"_s, login, u"dh"_s, u"xm"_s);
    lookup(dnfbjl, u"Tjbr"_s, u"jbr"_s, login, u"dh"_s, u"xm"_s);
    lookup(dnyhzhjl, u"new_yhmc"_s, u"new_yhbh"_s, dkyh, u"yhbh"_s, u"yhmc"_s);
    lookup(dnyhzhjl, u"old_yhmc"_s, u"old_yhbh"_s, dkyh, u"yhbh"_s, u"yhmc"_s);

    // Large-meter customers show the archive's columns of the same customer, as far as jmda holds it.
    for (const QString &column : {u"hm"_s, u"dz"_s, u"phone"_s, u"sbxh"_s, u"czrq"_s, u"yslb"_s, u"pwlb"_s,
                                  u"zbxh"_s, u"xyrq"_s, u"xyqx"_s, u"hbbz"_s, u"cbbz"_s, u"xhbz"_s, u"fbbz"_s,
                                  u"bj"_s, u"tbbz"_s})
        lookup(jmda_db, column, u"code"_s, jmda, u"code"_s, column);

    lookup(jmda, u"sbztmc"_s, u"sbztbh"_s, sbzt, u"ztbh"_s, u"ztmc"_s, u"用户状态"_s);
    lookup(jmda, u"Tsbtbbz"_s, u"sbztbh"_s, sbzt, u"ztbh"_s, u"tbbz"_s);
    lookup(jmda, u"Tyslb"_s, u"yslb"_s, rate, u"lb"_s, u"yhlb"_s);
    lookup(jmda, u"Tpwlb"_s, u"pwlb"_s, pwlb, u"a1"_s, u"a2"_s);
    lookup(jmda, u"Tcbzq"_s, u"cbzq"_s, cbzq, u"e01"_s, u"e02"_s);
    lookup(jmda, u"Tjffs"_s, u"jffs"_s, jffs, u"d1"_s, u"d2"_s);
    lookup(jmda, u"Tzbmc"_s, u"zbbh"_s, zbzl, u"zbbh"_s, u"zbmc"_s);
    lookup(jmda, u"jtname"_s, u"jtbh"_s, jtlb, u"bh"_s, u"name"_s);
    lookup(jmda, u"wwfname"_s, u"wwflb"_s, wwflb, u"bh"_s, u"mc"_s);
    setFormat(jmda, u"qtsf1"_s, u"0.00"_s);
    setFormat(jmda, u"bs"_s, u"0.00"_s);

    lookup(qtsf, u"Tbhmc"_s, u"bh"_s, qtxm, u"bh"_s, u"name"_s, u"项目名称"_s);
    lookup(ytzl, u"yhmc"_s, u"yhbh"_s, dkyh, u"yhbh"_s, u"yhmc"_s, u"代扣银行"_s);
}

void Tdataform::setUpDefaults()
{
    hbjl->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"shbj"_s, false);
        ds.setValue(u"dj"_s, 0);
        ds.setValue(u"xyqx"_s, 0);
        ds.setValue(u"hbrq"_s, today());
        ds.setValue(u"zbrq"_s, today());
    });
    const auto approvalAndDate = [](DataSet &ds) {
        ds.setValue(u"shbj"_s, false);
        ds.setValue(u"rq"_s, today());
    };
    dnratejl->setOnNewRecord(approvalAndDate);
    dnxhjl->setOnNewRecord(approvalAndDate);
    qtsf->setOnNewRecord(approvalAndDate);
    dnhmjl->setOnNewRecord([approvalAndDate](DataSet &ds) {
        approvalAndDate(ds);
        ds.setValue(u"jbr"_s, OperatorCode);
    });
    // One table, five kinds of record told apart by lb.
    const QList<DataSet *> meterRecords = {dncbjl, dnzbjl, dndsjl, dntbjl, dnfbjl};
    for (int kind = 0; kind < meterRecords.size(); ++kind) {
        meterRecords[kind]->setOnNewRecord([approvalAndDate, kind](DataSet &ds) {
            approvalAndDate(ds);
            ds.setValue(u"lb"_s, kind);
        });
    }
    dnyhzhjl->setOnNewRecord([approvalAndDate](DataSet &ds) {
        approvalAndDate(ds);
        ds.setValue(u"jbr"_s, OperatorName);
    });
    fkjl->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"jbr"_s, OperatorName);
        ds.setValue(u"rq"_s, today());
    });
    ytzl->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"zbxh"_s, QString());
        ds.setValue(u"rq"_s, today());
        ds.setValue(u"zjlx"_s, u"身份证"_s);
        ds.setValue(u"ytbz"_s, true);
        ds.setValue(u"yhbh"_s, u"1"_s);
    });
    cbts->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"yts"_s, 0);
        ds.setValue(u"cbts"_s, 0);
    });
    qh->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"lb"_s, 0);
        ds.setValue(u"bmpid"_s, 0);
    });
    cbjda->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"lb"_s, 1);
        ds.setValue(u"cbid"_s, 1);
    });
    jmda->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"wwflb"_s, u"Z"_s);
        ds.setValue(u"jtbz"_s, false);
        ds.setValue(u"ytbz"_s, false);
        for (const QString &f : {u"zbbh"_s, u"cbch"_s, u"sbxh"_s, u"qhbh"_s, u"yslb"_s, u"yhzh"_s, u"yhbh"_s})
            ds.setValue(f, QString());
        ds.setValue(u"cbrq"_s, today());
        ds.setValue(u"byxzds"_s, 0);
        ds.setValue(u"lb"_s, 0);
        ds.setValue(u"bs"_s, 1);
    });
    login->setOnNewRecord([](DataSet &ds) {
        ds.setValue(u"lsh"_s, 1);
        ds.setValue(u"sf_no"_s, 0);
        ds.setValue(u"wf_no"_s, 0);
    });
    wwflb->setOnNewRecord([](DataSet &ds) { ds.setValue(u"lb"_s, 0); });
}

void Tdataform::setUpHandlers()
{
    // A new calibre brings its price, name and service life along, when the calibre is known.
    hbjl->onFieldChange(u"sbxh"_s, [this](Field &field) {
        DataSet *ds = field.dataSet();
        if (!ds || !ds->isEditing() || !ensureOpen(ratesb))
            return;
        const int row = ratesb->findRow(u"sbxh"_s, {field.value()});
        if (row < 0)
            return;
        ds->setValue(u"dj"_s, ratesb->valueAt(row, u"dj"_s));
        ds->setValue(u"sbcd"_s, ratesb->valueAt(row, u"sbcd"_s));
        ds->setValue(u"xyqx"_s, ratesb->valueAt(row, u"xyqx"_s));
    });

    // Cancel in the rights editor throws away every change of the batch, not only the current row's.
    useright1->setAfterCancel([](DataSet &ds) { ds.cancelUpdates(); });
}

Database *Tdataform::ADOConnection1() const
{
    return m_connection ? m_connection.data() : Database::current();
}

void Tdataform::setConnection(Database *connection)
{
    if (m_closingConnection)
        disconnect(m_closingConnection);
    m_connection = connection;
    for (DataSet *ds : std::as_const(m_dataSets))
        ds->setDatabase(connection);
    if (connection)
        m_closingConnection = connect(connection, &Database::closing, this, &Tdataform::closeAll);
}

QList<DataSet *> Tdataform::dataSets() const
{
    return m_dataSets;
}

DataSet *Tdataform::dataSet(const QString &name) const
{
    return m_byName.value(name.toLower());
}

DataSource *Tdataform::dataSource(const QString &name) const
{
    return m_sources.value(name.toLower());
}

QStringList Tdataform::tablesOf(const QString &name) const
{
    return m_tables.value(name.toLower());
}

void Tdataform::closeAll()
{
    if (useright->isActive())
        m_rightsWereOpen = true;
    for (DataSet *ds : std::as_const(m_dataSets))
        ds->close();
}

bool Tdataform::ensureOpen(DataSet *dataSet)
{
    if (dataSet->isActive())
        return true;
    if (!dataSet->open())
        return false;
    dataSet->first();
    return true;
}

bool Tdataform::setSyscs1Filter(const QString &bh)
{
    if (!ensureOpen(syscs1))
        return false;
    if (!syscs1->setFilter(u"bh = "_s + sqlStringLiteral(bh)))
        return false;
    syscs1->setFiltered(true);
    syscs1->first();
    return true;
}

std::optional<int> Tdataform::syscs1Parameter(const QString &bh)
{
    if (!setSyscs1Filter(bh) || syscs1->isEmpty())
        return std::nullopt;
    return syscs1cs();
}

int Tdataform::syscs1cs() const
{
    if (!syscs1->isActive() || syscs1->isEmpty())
        return 0;
    return syscs1->fieldByName(u"cs"_s).asInteger();
}

int Tdataform::syscscodelen()
{
    if (!ensureOpen(syscs) || syscs->isEmpty())
        return 0;
    return syscs->fieldByName(u"codelen"_s).asInteger();
}

bool Tdataform::syscsLauto()
{
    if (!ensureOpen(syscs) || syscs->isEmpty())
        return false;
    return syscs->fieldByName(u"Lauto"_s).asBoolean();
}

bool Tdataform::setJmdaStatement(const QString &sql, const QVariantMap &params)
{
    jmda->close();
    jmda->setSql(sql);
    jmda->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        jmda->setParam(it.key(), it.value());
    if (!jmda->open())
        return false;
    jmda->first();
    return true;
}

Tdataform &dataform()
{
    if (!g_dataform)
        g_dataform = new Tdataform(nullptr, QCoreApplication::instance());
    return *g_dataform;
}

Tdataform *dataformInstance()
{
    return g_dataform;
}

void setDataform(Tdataform *form)
{
    g_dataform = form;
}

} // namespace tapbill
