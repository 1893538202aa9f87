// A bill corrected from the reading-data window in the charging subsystem's own bill editor: the
// editor works on this window's row, the bill-grid rules recompute it, and what the editor saves is
// what the list shows.

#include "charging/unpaid/unpaid_windows.h"
#include "charging/unpaid/unpaideditor.h"
#include "platform/data/dataset.h"
#include "reading/billing/bill_ledger.h"
#include "reading/readingdata/readingdatamanager.h"
#include "readingdataoffice.h"
#include "support/messagerecorder.h"
#include "support/modalanswer.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace tapbill;
using namespace tapbill::test;
using namespace tapbill::readingdatatest;
using namespace Qt::StringLiterals;

namespace {

QString stored(OfficeFixture &t, const QString &column)
{
    return Money::fromVariant(t->scalar(u"SELECT "_s + column + u" FROM cb WHERE id = 2"_s)).toString(4);
}

QString shown(const DataSet *ds, const QString &column)
{
    return Money::fromVariant(ds->value(column)).toString(4);
}

QString four(const QString &value)
{
    return Money::fromVariant(QVariant(value)).toString(4);
}

} // namespace

class TestReadingDataCorrection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { addDialects(); }
    void initTestCase()
    {
        readingtest::registerOnce();
        registerUnpaidWindows();
    }

    // A current reading of 538 on 李四's tiered March bill (540 before): the grid's rules, not the
    // unpaid ledger's, give the tier split scaled to 28 of 31 days and the fee to one decimal.
    void readingCorrected()
    {
        FixedClock clock(today());
        TAPBILL_OPEN_OFFICE(t, seedBills);
        QVERIFY(t.logIn({{u"D040"_s, AllRights}, {u"C020"_s, AllRights}}));
        QVERIFY(t->exec(u"UPDATE cb SET pwlb = '1', cnje = 1.5, wwf = 0.3 WHERE id = 2"_s));
        auto w = t.open<Tmycbglfrm>(u"Tmycbglfrm"_s);
        w->chk_cbch->setChecked(false);
        w->getda->click();
        QVERIFY(w->cbzl->locate(u"id"_s, 2));
        MessageRecorder m;
        QString feeWhileEditing;
        ModalAnswer<Twjeditfrm> editor([&](Twjeditfrm *e) {
            DataSet *ds = e->ledger()->ledgerBills();
            QCOMPARE(ds, w->cbzl);
            QVERIFY(ds->isEditing());
            QVERIFY(ds->setValue(u"byxzds"_s, 538));
            feeWhileEditing = shown(ds, u"sfje"_s);
            e->cmd_save->click();
        });
        w->cmd_edit->click();
        QVERIFY(editor.came());
        QVERIFY2(m.texts().isEmpty(), qPrintable(m.texts().join(u'|')));
        QCOMPARE(feeWhileEditing, four(u"106.8"_s));
        QCOMPARE(stored(t, u"sysl"_s), four(u"38"_s));
        QCOMPARE(stored(t, u"j3sl"_s), four(u"10.90"_s));
        QCOMPARE(stored(t, u"sfje"_s), four(u"106.8"_s));
        QCOMPARE(stored(t, u"pwje"_s), four(u"27.4"_s));
        QCOMPARE(stored(t, u"zje"_s), four(u"136.0"_s));
        QVERIFY(!w->cbzl->isEditing());
        QCOMPARE(w->cbzl->value(u"id"_s).toInt(), 2);
        QCOMPARE(shown(w->cbzl, u"zje"_s), four(u"136.0"_s));
    }
};

QTEST_MAIN(TestReadingDataCorrection)
#include "test_reading_data_correction.moc"
