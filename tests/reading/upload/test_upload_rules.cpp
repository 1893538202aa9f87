// What a fetched reading says and what the upload makes of it: notes, volumes and counters of the
// fetch, which records are staged, the upload's tier split and the fees a carried bill adds.

#include "reading/upload/rules/upload_rules.h"

#include <QTest>

using namespace tapbill;
using namespace Qt::StringLiterals;

namespace {

// The parse result is dereferenced without a check, so the text must be a number that Money::parse
// accepts.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Builds steps that meet end to end: 0 to 20 at 1.00 times the price, 20 to 30 at 1.50 times, 30
// and up at 2.00 times. The scheme covers 4 persons, and the expected rows widen the bounds by 5
// for each person above that. Passing false leaves the third slot default-constructed, which is
// how the incomplete scheme is made.
TierLookup scheme01(bool withThirdStep = true)
{
    TierLookup t;
    t.scheme = TierScheme{u"01"_s, Money::fromYuan(4), Money::fromYuan(5)};
    t.steps[0] = TierStep{u"01"_s, 1, Money(), Money::fromYuan(20), m("1.00")};
    t.steps[1] = TierStep{u"01"_s, 2, Money::fromYuan(20), Money::fromYuan(30), m("1.50")};
    if (withThirdStep)
        t.steps[2] = TierStep{u"01"_s, 3, Money::fromYuan(30), Money::fromYuan(9999999), m("2.00")};
    return t;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus _data. A renamed test therefore needs its _data slot renamed too. Each run builds its
// own inputs, so rows share no state and their order does not matter.
class TestUploadRules : public QObject
{
    Q_OBJECT

private slots:
    // A current reading below the previous one counts as a roll-over, and its volume is kdjxz -
    // syxzds + byxzds: 10000 - 9990 + 15 = 25. Values are streamed as LL literals because Qt Test
    // needs the streamed type to match the column type exactly; a plain int would not fit a qint64
    // column.
    void fetchedRecords_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<qint64>("syxzds");
        QTest::addColumn<qint64>("byxzds");
        QTest::addColumn<qint64>("kdjxz");
        QTest::addColumn<qint64>("jbys");
        QTest::addColumn<QString>("note");  // empty: the record keeps its own
        QTest::addColumn<qint64>("syxd");
        QTest::addColumn<QString>("counted"); // read, changed, unread, stopped, rolled
        QTest::newRow("rolled over at 10000") << u"1"_s << 9990LL << 15LL << 10000LL << 0LL << u"水表回零"_s << 25LL
                                              << u"read rolled"_s;
        // 104 - 100 gives 4, which is raised to the minimum of 10 in jbys.
        QTest::newRow("raised to the minimum") << u"1"_s << 100LL << 104LL << 9999LL << 10LL << u"已抄"_s << 10LL
                                               << u"read"_s;
        QTest::newRow("meter changed") << u"2"_s << 100LL << 130LL << 9999LL << 0LL << u"换表"_s << 30LL
                                       << u"read changed"_s;
        // Both counters go up, but there is one note and the roll-over's wins over the meter
        // change's. The volume is 9999 - 9000 + 3 = 1002.
        QTest::newRow("changed and rolled over") << u"2"_s << 9000LL << 3LL << 9999LL << 0LL << u"水表回零"_s
                                                 << 1002LL << u"read changed rolled"_s;
        // The minimum of 10 is not applied to a meter that was not read, and the zero reading is
        // not taken for a roll-over.
        QTest::newRow("not read") << u""_s << 100LL << 0LL << 9999LL << 10LL << u"未抄"_s << 0LL << u"unread"_s;
        QTest::newRow("suspended") << u"3"_s << 100LL << 0LL << 9999LL << 10LL << QString() << 0LL << u"stopped"_s;
        QTest::newRow("meter removed") << u"4"_s << 100LL << 0LL << 9999LL << 10LL << QString() << 0LL
                                       << u"stopped"_s;
        // Counted read, even though it is never staged.
        QTest::newRow("negative reading") << u"1"_s << 100LL << -5LL << 9999LL << 0LL << u"水表回零"_s << 9894LL
                                          << u"read rolled"_s;
    }
    void fetchedRecords()
    {
        QFETCH(QString, flag);
        QFETCH(qint64, syxzds);
        QFETCH(qint64, byxzds);
        QFETCH(qint64, kdjxz);
        QFETCH(qint64, jbys);
        QFETCH(QString, note);
        QFETCH(qint64, syxd);
        QFETCH(QString, counted);
        FetchCounts counts;
        // The braces fill the reading by position: flag, previous reading, current reading,
        // roll-over limit, minimum volume.
        const FetchedMark mark = markFetched({flag, syxzds, byxzds, kdjxz, jbys}, counts);
        QCOMPARE(mark.note, note);
        QCOMPARE(mark.syxd, syxd);
        // Splitting into a list makes contains() match whole words. On the plain string, "read"
        // would also be found inside "unread".
        const QStringList c = counted.split(u' ');
        QCOMPARE(counts.total, 1);
        // The counters start at zero and see a single record, so each must be 0 or 1, just what
        // the converted bool gives.
        QCOMPARE(counts.read, int(c.contains(u"read"_s)));
        QCOMPARE(counts.meterChanged, int(c.contains(u"changed"_s)));
        QCOMPARE(counts.unread, int(c.contains(u"unread"_s)));
        QCOMPARE(counts.stopped, int(c.contains(u"stopped"_s)));
        QCOMPARE(counts.rolledOver, int(c.contains(u"rolled"_s)));
    }

    void staging_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<qint64>("syxzds");
        QTest::addColumn<qint64>("byxzds");
        QTest::addColumn<qint64>("kdjxz");
        QTest::addColumn<qint64>("jbys");
        // Carried as int so that the enum needs no metatype declaration. For refused rows sysl is
        // only a filler, since the test returns before comparing it.
        QTest::addColumn<int>("refusal");
        QTest::addColumn<qint64>("sysl");
        QTest::newRow("rolled over") << u"1"_s << 9990LL << 15LL << 10000LL << 0LL << int(StagingRefusal::None) << 25LL;
        QTest::newRow("below the minimum") << u"1"_s << 100LL << 104LL << 9999LL << 10LL
                                           << int(StagingRefusal::None) << 10LL;
        QTest::newRow("meter changed") << u"2"_s << 0LL << 7LL << 9999LL << 0LL << int(StagingRefusal::None) << 7LL;
        QTest::newRow("nothing used") << u"1"_s << 50LL << 50LL << 9999LL << 0LL << int(StagingRefusal::None) << 0LL;
        // A blank flag means not read, just as the empty one does in the fetch rows.
        QTest::newRow("not read") << u" "_s << 50LL << 0LL << 9999LL << 0LL << int(StagingRefusal::NotRead) << 0LL;
        // The readings alone would give an ordinary volume of 10, so the refusal has to come from
        // the flag.
        QTest::newRow("suspended") << u"3"_s << 50LL << 60LL << 9999LL << 0LL << int(StagingRefusal::Stopped) << 0LL;
        QTest::newRow("removed") << u"4"_s << 50LL << 60LL << 9999LL << 0LL << int(StagingRefusal::Stopped) << 0LL;
        // The roll-over formula would give 9999 - 50 - 1 = 9948, a plausible volume, so the
        // reading itself must be checked and not just the result.
        QTest::newRow("negative reading") << u"1"_s << 50LL << -1LL << 9999LL << 0LL
                                          << int(StagingRefusal::NegativeReading) << 0LL;
        // A lower reading on a meter that never rolls over would bill a negative volume.
        QTest::newRow("lower without roll-over") << u"1"_s << 50LL << 40LL << 0LL << 10LL
                                                 << int(StagingRefusal::NegativeVolume) << 0LL;
        QTest::newRow("previous beyond the roll-over") << u"1"_s << 12000LL << 40LL << 9999LL << 0LL
                                                       << int(StagingRefusal::NegativeVolume) << 0LL;
    }
    void staging()
    {
        QFETCH(QString, flag);
        QFETCH(qint64, syxzds);
        QFETCH(qint64, byxzds);
        QFETCH(qint64, kdjxz);
        QFETCH(qint64, jbys);
        QFETCH(int, refusal);
        QFETCH(qint64, sysl);
        QCOMPARE(int(stagingRefusal({flag, syxzds, byxzds, kdjxz, jbys})), refusal);
        // Only accepted records go on to stagedRow, so its result for a refused one is not tested
        // here.
        if (refusal != int(StagingRefusal::None))
            return;
        // The trailing space in BH has to be trimmed from the staged code, and the null PWDJ has
        // to stay null instead of turning into a zero price. RQ differs from the context's date on
        // purpose, so that the two can be told apart.
        const QVariantMap record{{u"BH"_s, u"00000001 "_s}, {u"POST_FLAG"_s, flag},  {u"SYXZDS"_s, syxzds},
                                 {u"BYXZDS"_s, byxzds},      {u"KDJXZ"_s, kdjxz},    {u"JBYS"_s, jbys},
                                 {u"PRICE"_s, 2.35},         {u"PWDJ"_s, QVariant()}, {u"RQ"_s, QDate(2013, 2, 3)}};
        StagingContext context{2013, 2, QDate(2013, 2, 14).startOfDay(), u"  "_s, u"01"_s, u"9"_s};
        const QVariantMap row = stagedRow(record, context);
        QCOMPARE(row.value(u"code"_s).toString(), u"00000001"_s);
        QCOMPARE(row.value(u"sysl"_s).value<Money>(), Money::fromYuan(sysl));
        // The fee is taken on the volume after the minimum: the row with 4 used is billed 10 ×
        // 2.35 = 23.50.
        QCOMPARE(row.value(u"sfje"_s).value<Money>(), fixedProduct(m("2.35"), Money::fromYuan(sysl)));
        // The window's date, not the terminal's; no label when the box is blank.
        QCOMPARE(row.value(u"cbrq"_s).toDateTime().date(), QDate(2013, 2, 14));
        QVERIFY(!row.contains(u"shyf"_s));
        // A missing key also reads as an empty string, so this passes for ordinary readings
        // whether zt is left out or empty.
        QCOMPARE(row.value(u"zt"_s).toString(), flag == u"2"_s ? u"换表"_s : QString());
        QVERIFY(row.value(u"pwdj"_s).isNull());
        QCOMPARE(row.value(u"cby"_s).toString(), u"01"_s);
        QCOMPARE(row.value(u"jby"_s).toString(), u"9"_s);
    }

    // Bounds ÷ yts × cbts × persons + the allowance, 0.005 added, cut to cents; the fee from the values kept.
    void tierSplit_data()
    {
        QTest::addColumn<int>("sysl");
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("yts"); // 0: the month has no reading days
        QTest::addColumn<int>("cbts");
        QTest::addColumn<QString>("tiers"); // j1sl j2sl j3sl
        QTest::addColumn<QString>("sfje");
        QTest::newRow("no reading days: bounds as stored") << 25 << 4 << 0 << 0 << u"20.00 5.00 0.00"_s << u"55.00"_s;
        // 20 ÷ 31 × 28 = 18.0645 is kept as 18.06, leaving 6.94 for the second step. At 2.00 and
        // 3.00 these come to 36.12 + 20.82 = 56.94, and the expected fee has one decimal: 56.90.
        QTest::newRow("28 of 31 days") << 25 << 4 << 31 << 28 << u"18.06 6.94 0.00"_s << u"56.90"_s;
        QTest::newRow("two more persons") << 45 << 6 << 0 << 0 << u"30.00 10.00 5.00"_s << u"110.00"_s;
        // With the allowance the bounds are 30 and 40. Their 28 of 31 days are 27.10 and 36.13
        // once cut, so the steps take 27.10, 9.03 and 8.87.
        QTest::newRow("two more persons, 28 of 31") << 45 << 6 << 31 << 28 << u"27.10 9.03 8.87"_s
                                                    << u"116.80"_s;
        QTest::newRow("within the first step") << 12 << 4 << 0 << 0 << u"12.00 0.00 0.00"_s << u"24.00"_s;
    }
    void tierSplit()
    {
        QFETCH(int, sysl);
        QFETCH(int, persons);
        QFETCH(int, yts);
        QFETCH(int, cbts);
        QFETCH(QString, tiers);
        QFETCH(QString, sfje);
        BillInputs in;
        in.jtbj = true;
        in.price = m("2.00");
        in.tiers = scheme01();
        in.rs = Money::fromYuan(persons);
        // With no reading days the month stays unset, which also keeps a zero yts from being
        // passed on as a divisor.
        if (yts > 0)
            in.month = ReadingMonthDays{yts, cbts};
        BillRow row;
        row.sysl = Money::fromYuan(sysl);
        // Zero means that no issue flag at all was raised.
        QCOMPARE(CalcTiersAndFees(in, handheldUploadRules(), row).toInt(), 0);
        QCOMPARE((QStringList{row.j1sl.toString(2), row.j2sl.toString(2), row.j3sl.toString(2)}).join(u' '), tiers);
        // The second step's ratio is filled in even when no volume reaches that step, as in the
        // row with 12.
        QCOMPARE(row.j2bl, m("1.50"));
        QCOMPARE(row.sfje.toString(2), sfje);
    }

    // The volume of 25 ends inside the second step, yet the gap in the third is still reported:
    // the scheme is checked as a whole, not just the steps in use.
    void aSchemeWithoutItsThirdStepFails()
    {
        BillInputs in;
        in.jtbj = true;
        in.price = m("2.00");
        in.tiers = scheme01(false);
        in.rs = Money::fromYuan(4);
        BillRow row;
        row.sysl = Money::fromYuan(25);
        QVERIFY(CalcTiersAndFees(in, handheldUploadRules(), row).testFlag(BillIssue::TierSetupFault));
    }

    // What neither upload takes by itself: a roll-over or a meter change not below 1.5 times the last
    // volume; with no last volume, every one.
    // Held back for manual entry, and the cause the list gives.
    void manualEntryBound_data()
    {
        QTest::addColumn<qint64>("volume");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<bool>("rolledOver");
        QTest::addColumn<bool>("meterChanged");
        QTest::addColumn<QString>("reason"); // empty: taken by the upload
        const QString change = u"换表，请核实后手工录入"_s;
        const QString nothingToCompare = u"水表回零，没有上期水量可比，请核实后手工录入"_s;
        QTest::newRow("a roll-over below the bound") << 29LL << 20LL << true << false << QString();
        QTest::newRow("a roll-over at the bound") << 30LL << 20LL << true << false
                                                  << u"水表回零，水量 30 不低于上期水量 20 的1.5倍，请核实后手工录入"_s;
        // 1.5 × 17 is 25.5, so 25 passes and 26 is held. Cutting the bound to a whole 25 would
        // wrongly hold this row.
        QTest::newRow("a meter change below the bound") << 25LL << 17LL << false << true << QString();
        QTest::newRow("a meter change at 1.5 of an odd volume") << 26LL << 17LL << false << true << change;
        // When both flags are set, the meter change is the cause given.
        QTest::newRow("a meter change read as a roll-over") << 996142LL << 3867LL << true << true << change;
        QTest::newRow("a roll-over without a last volume") << 7LL << 0LL << true << false << nothingToCompare;
        // Even a volume of 0 is held, because with no last volume there is nothing to compare it
        // with.
        QTest::newRow("a meter change of nothing without a last volume") << 0LL << 0LL << false << true << change;
        QTest::newRow("an ordinary reading far above the bound") << 500LL << 20LL << false << false << QString();
        QTest::newRow("an ordinary reading without a last volume") << 5LL << 0LL << false << false << QString();
    }
    void manualEntryBound()
    {
        QFETCH(qint64, volume);
        QFETCH(qint64, last);
        QFETCH(bool, rolledOver);
        QFETCH(bool, meterChanged);
        QFETCH(QString, reason);
        const Money v = Money::fromYuan(volume), l = Money::fromYuan(last);
        // An empty reason doubles as the expected answer "not held", so the reason text is
        // requested only for held rows.
        QCOMPARE(uploadNeedsManualEntry(v, l, rolledOver, meterChanged), !reason.isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(manualEntryReason(v, l, rolledOver, meterChanged), reason);
    }

    void carriedFees_data()
    {
        QTest::addColumn<QString>("ratio"); // empty: the class is not in the list
        QTest::addColumn<int>("roundingParameter");
        QTest::addColumn<QString>("pwje");
        QTest::addColumn<QString>("wwf");
        QTest::addColumn<QString>("zje");
        // 13 m³ at 0.80 sewage, 0.35 sanitation; water fee 26.00, fixed sanitation 5.00.
        QTest::newRow("ratio 0.9, whole yuan") << u"0.9"_s << 0 << u"9.40"_s << u"5.00"_s << u"45.40"_s;
        // A ratio of 0 charges sewage in full, 10.40, the same as having no class, and does not
        // waive it.
        QTest::newRow("ratio 0, one decimal") << u"0"_s << 1 << u"10.40"_s << u"4.60"_s << u"46.00"_s;
        QTest::newRow("no class, two decimals") << QString() << 2 << u"10.40"_s << u"4.55"_s << u"45.95"_s;
    }
    void carriedFees()
    {
        QFETCH(QString, ratio);
        QFETCH(int, roundingParameter);
        QFETCH(QString, pwje);
        QFETCH(QString, wwf);
        QFETCH(QString, zje);
        CarriedFeeInputs in;
        in.sysl = Money::fromYuan(13);
        in.sfje = m("26.00");
        in.pwdj = m("0.80");
        // Without a class pwbl is left untouched, which is a different input from a ratio of 0.
        if (!ratio.isEmpty())
            in.pwbl = *Money::parse(ratio);
        in.wwfdj = m("0.35");
        in.qt1 = m("5.00");
        in.rounding = RoundingPair::fromParameter(roundingParameter);
        // The qualifier is needed because the slot of the same name hides the namespace function
        // inside this class.
        const CarriedFees fees = tapbill::carriedFees(in);
        QCOMPARE(fees.pwje.toString(2), pwje);
        QCOMPARE(fees.wwf.toString(2), wwf);
        QCOMPARE(fees.zje.toString(2), zje);
    }
};

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUploadRules)
#include "test_upload_rules.moc"
