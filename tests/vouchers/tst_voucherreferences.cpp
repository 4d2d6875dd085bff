// No live voucher is ever left referring to a reversed or deleted one, whichever way the change
// comes in: random books of invoices on accounts of every kind that carries settlements
// (customer, supplier, subcontractor, and a plain account, which a line may refer from as well),
// with payments, refunds and compensations referring to them, are reversed, taken back and
// deleted through the browser's keys, the voucher operations, the voucher object as the service
// and the period-end runs call it (loud), quietly as the imports call it, and by the cash-desk
// import's way of reversing (the voucher stored again with its storno mark). A model kept here
// says beforehand which change must be refused; the books must follow it, every refusal must be
// 2027 naming both vouchers, and after every step no live voucher refers to a reversed or
// missing one.
#include "data/bizonylat.h"
#include "data/cegadatok.h"
#include "data/ledger.h"
#include "voucherfixture.h"
#include "vouchers/browserlogic.h"
#include "vouchers/voucheroperationslogic.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

enum class State { Live, Reversed, Gone };

struct ModelVoucher {
    QString journal, number;
    State state = State::Live;
    QList<int> refs;   // the vouchers its lines refer to
    QString name() const { return QStringLiteral("2004/%1/%2").arg(journal, number); }
};

// The ways a reversal or a deletion comes in.
enum Way { BrowserKeys, Operations, VoucherLoud, VoucherQuiet, StoredAgainReversed, WayCount };

const char *wayName(int way)
{
    static const char *names[] = {"browser", "operations", "voucher", "quiet voucher", "stored again reversed"};
    return names[way];
}

} // namespace

class TestVoucherReferences : public QObject {
    Q_OBJECT

    VoucherFixture *f = nullptr;
    QList<ModelVoucher> model;

    bool store(ModelVoucher v, const QList<TBizonylatTetelRecord> &lines)
    {
        TBizonylat b(&f->gear.DB_BizFej, &f->gear.DB_BizAFA, &f->gear.DB_BizTetel);
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.EV = 2004;
        h.NAPLOJEL = v.journal;
        h.BIZONYSZAM = v.number;
        h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 3, 10);
        b.SetHeader(h);
        TKontirBuffer buffer;
        for (const TBizonylatTetelRecord &l : lines) buffer.Add(l);
        b.SetPostingLines(buffer);
        if (!b.Save()) return false;
        model << v;
        return true;
    }

    // A line referring to voucher `to` of the model.
    TBizonylatTetelRecord referring(const QString &debit, const QString &credit, qint64 amount, int to)
    {
        TBizonylatTetelRecord l = postingLine(debit, credit, amount);
        l.KAPCSEV = 2004;
        l.KAPCSNAPLO = model[to].journal;
        l.KAPCSBIZSZ = model[to].number;
        return l;
    }

    // What the model says of a change: the vouchers it would leave referring to a reversed or
    // missing one (empty: it may be made).
    QStringList leftBehind(int i, bool remove) const
    {
        QStringList out;
        const ModelVoucher &v = model[i];
        const bool ends = remove || v.state == State::Live;
        if (ends) {
            for (int w = 0; w < model.size(); ++w)
                if (w != i && model[w].state == State::Live && model[w].refs.contains(i)) out << model[w].name();
        } else {
            for (int t : v.refs)
                if (t != i && model[t].state != State::Live) out << model[t].name();
        }
        return out;
    }

    bool positionOn(const ModelVoucher &v)
    {
        f->gear.DB_BizFej.refresh();
        return f->gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"), {2004, v.journal, v.number});
    }

    // Makes the change by the way; true when the books say it was made.
    bool change(int i, bool remove, int way, QString &refusal)
    {
        const ModelVoucher &v = model[i];
        TVoucherOperations ops([](TBizonylat &, int, int) { return false; });
        f->seam.clear();
        bool done = false;
        switch (way) {
        case BrowserKeys: {
            vouchers::BrowserRow row;
            row.header.EV = 2004;
            row.header.NAPLOJEL = v.journal;
            row.header.BIZONYSZAM = v.number;
            row.header.STORNO = v.state == State::Reversed;   // the mark the browser's row shows
            f->seam.messageAnswers << mv::mrYes;
            done = remove ? vouchers::BrowserDelete(ops, f->gear.DB_BizFej, row) : vouchers::BrowserReverse(ops, f->gear.DB_BizFej, row);
            break;
        }
        case Operations:
            if (!positionOn(v)) return false;
            done = ops.StornoOrDeleteVoucher(f->gear.DB_BizFej, !remove);
            break;
        case VoucherLoud:
        case VoucherQuiet: {
            if (!positionOn(v)) return false;
            TBizonylat b(&f->gear.DB_BizFej, &f->gear.DB_BizAFA, &f->gear.DB_BizTetel);
            b.SetQuiet(way == VoucherQuiet);
            // The mark the user sees is the one stored now (one desk only here).
            TBizonylatFejek seen(&f->gear.DB_BizFej);
            done = remove ? b.Delete(2004, v.journal, v.number) : seen.Read() && b.ToggleStorno(seen.rec.STORNO);
            if (way == VoucherQuiet && !done && b.LastRefusalMessage() == 2027) refusal = b.LastRefusalDetail();
            break;
        }
        case StoredAgainReversed: {
            if (!positionOn(v)) return false;
            TBizonylat b(&f->gear.DB_BizFej, &f->gear.DB_BizAFA, &f->gear.DB_BizTetel);
            b.SetQuiet(true);
            if (!b.Load(false)) return false;
            TBizonylatFejRecord h = b.header();
            h.STORNO = !h.STORNO;
            b.SetHeader(h);
            done = b.SaveReplacing(2004, v.journal, v.number);
            if (!done && b.LastRefusalMessage() == 2027) refusal = b.LastRefusalDetail();
            break;
        }
        }
        for (const auto &m : f->seam.messages)
            if (m.number == 2027) refusal = m.text;
        return done;
    }

    // No live voucher's line refers to a reversed voucher or to one missing from a kept journal.
    int danglingReferences()
    {
        return f->db()
            .scalar(QStringLiteral(
                "SELECT count(*) FROM main.BizonylatTetelek t JOIN main.BizonylatFej h ON h.EV=t.EV AND h.NAPLOJEL=t.NAPLOJEL "
                "AND h.BIZONYSZAM=t.BIZONYSZAM WHERE h.STORNO=0 AND t.KAPCSEV<>0 AND t.KAPCSBIZSZ<>'' "
                "AND NOT (t.KAPCSEV=t.EV AND t.KAPCSNAPLO=t.NAPLOJEL AND t.KAPCSBIZSZ=t.BIZONYSZAM) "
                "AND NOT EXISTS (SELECT 1 FROM main.BizonylatFej g WHERE g.EV=t.KAPCSEV AND g.NAPLOJEL=t.KAPCSNAPLO "
                "AND g.BIZONYSZAM=t.KAPCSBIZSZ AND g.STORNO=0)"))
            .toInt();
    }

    State storedState(const ModelVoucher &v)
    {
        const QVariant s = f->db().scalar(QStringLiteral("SELECT STORNO FROM main.BizonylatFej WHERE EV=2004 AND NAPLOJEL=? AND BIZONYSZAM=?"),
                                          {v.journal, v.number});
        if (!s.isValid() || s.isNull()) return State::Gone;
        return s.toInt() ? State::Reversed : State::Live;
    }

private slots:
    void randomBooksKeepEveryReferenceLive_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 68u, 2004u, 90210u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void randomBooksKeepEveryReferenceLive()
    {
        QFETCH(quint32, seed);
        VoucherFixture fixture;
        QVERIFY(fixture.opened);
        f = &fixture;
        model.clear();
        CompanyData().FizikaiTorles = true;
        QRandomGenerator rnd(seed);

        // Invoices on a customer (3111, kind 1), a supplier (4541, kind 2), a subcontractor
        // (4543, kind 8) and a plain account (366, kind 0).
        struct Kind { const char *journal, *debit, *credit; };
        const Kind kinds[] = {{"V", "3111", "911"}, {"SZ", "529", "4541"}, {"SZ", "529", "4543"}, {"VE", "366", "911"}};
        int numbers = 0, refusals = 0, made = 0;
        auto newInvoice = [&] {
            const Kind &k = kinds[rnd.bounded(4)];
            ModelVoucher v{QString::fromLatin1(k.journal), QStringLiteral("I%1").arg(++numbers)};
            return store(v, {postingLine(QString::fromLatin1(k.debit), QString::fromLatin1(k.credit), 1000 + rnd.bounded(9000))});
        };
        for (int i = 0; i < 4; ++i) QVERIFY(newInvoice());

        for (int step = 0; step < 70; ++step) {
            QList<int> live;
            for (int i = 0; i < model.size(); ++i)
                if (model[i].state == State::Live) live << i;
            const int what = rnd.bounded(10);
            if (what < 2 || live.isEmpty()) {
                QVERIFY(newInvoice());
            } else if (what < 5) {
                // A payment or a refund (the opposite direction); a payment and a refund of the
                // same amount, which settle nought together; or a compensation of two vouchers.
                const int a = live[rnd.bounded(live.size())], b = live[rnd.bounded(live.size())];
                const qint64 amount = 500 + rnd.bounded(2000);
                ModelVoucher p{QStringLiteral("B"), QStringLiteral("P%1").arg(++numbers)};
                p.refs << a;
                const bool refund = rnd.bounded(2);
                QList<TBizonylatTetelRecord> lines{refund ? referring("3111", "384", amount, a) : referring("384", "3111", amount, a)};
                if (what == 4 && b != a) {
                    p.journal = QStringLiteral("K");
                    p.refs << b;
                    lines << referring("4541", "384", amount, b);
                }
                QVERIFY(store(p, lines));
                if (what == 3) {
                    ModelVoucher back{QStringLiteral("B"), QStringLiteral("P%1").arg(++numbers)};
                    back.refs << a;
                    QVERIFY(store(back, {refund ? referring("384", "3111", amount, a) : referring("3111", "384", amount, a)}));
                }
            } else {
                const int i = rnd.bounded(model.size());
                if (model[i].state == State::Gone) continue;
                const bool remove = what >= 8;
                const int way = rnd.bounded(remove ? int(StoredAgainReversed) : int(WayCount));
                const QStringList expectedBlockers = leftBehind(i, remove);
                QString refusal;
                const bool done = change(i, remove, way, refusal);
                const QString where = QStringLiteral("step %1, %2 of %3 by %4").arg(step).arg(remove ? "delete" : "storno",
                                                                                           model[i].name(), wayName(way));
                QVERIFY2(done == expectedBlockers.isEmpty(),
                         qPrintable(where + QStringLiteral(": done %1, left behind: %2").arg(done).arg(expectedBlockers.join(u','))));
                if (done) {
                    ++made;
                    model[i].state = remove ? State::Gone : model[i].state == State::Live ? State::Reversed : State::Live;
                } else {
                    ++refusals;
                    // Refused naming this voucher and one the change would leave behind.
                    QVERIFY2(refusal.contains(model[i].name()), qPrintable(where + u' ' + refusal));
                    bool named = false;
                    for (const QString &b : expectedBlockers) named = named || refusal.contains(b);
                    QVERIFY2(named, qPrintable(where + u' ' + refusal + QStringLiteral(" / ") + expectedBlockers.join(u',')));
                }
                QCOMPARE(storedState(model[i]), model[i].state);
            }
            QCOMPARE(danglingReferences(), 0);
        }
        // The walk met both outcomes.
        QVERIFY(refusals > 0);
        QVERIFY(made > 0);
        f = nullptr;
    }

    // The take-back of a payment's reversal when the invoice it paid was deleted meanwhile: the
    // invoice was the only voucher of its journal that year, and still the take-back is refused,
    // also when the emptied journal was then removed from the year (as its register lets it be).
    void takeBackAfterTheOnlyVoucherOfItsJournalWasDeleted_data()
    {
        QTest::addColumn<bool>("journalRemoved");
        QTest::newRow("journal kept") << false;
        QTest::newRow("journal removed") << true;
    }
    void takeBackAfterTheOnlyVoucherOfItsJournalWasDeleted()
    {
        QFETCH(bool, journalRemoved);
        VoucherFixture fixture;
        f = &fixture;
        model.clear();
        CompanyData().FizikaiTorles = true;
        QVERIFY(store({QStringLiteral("SZ"), QStringLiteral("A1")}, {postingLine("529", "4543", 300000)}));
        ModelVoucher pay{QStringLiteral("B"), QStringLiteral("B10")};
        pay.refs << 0;
        QVERIFY(store(pay, {referring("4543", "384", 300000, 0)}));
        QString refusal;
        QVERIFY(!change(0, true, Operations, refusal));   // paid: kept
        QVERIFY(refusal.contains(QStringLiteral("2004/SZ/A1")) && refusal.contains(QStringLiteral("2004/B/B10")));
        QVERIFY(change(1, false, Operations, refusal));    // the payment reversed
        model[1].state = State::Reversed;
        QVERIFY(change(0, true, Operations, refusal));     // now the invoice may go
        model[0].state = State::Gone;
        QCOMPARE(f->count("BizonylatFej", "NAPLOJEL='SZ'"), 0);
        if (journalRemoved) QVERIFY(f->db().exec(QStringLiteral("DELETE FROM main.Naplok WHERE EV=2004 AND NAPLOJEL='SZ'")));
        refusal.clear();
        QVERIFY(!change(1, false, VoucherLoud, refusal));
        QVERIFY2(refusal.contains(QStringLiteral("A 2004/B/B10 bizonylat a törölt 2004/SZ/A1 bizonylatot")), qPrintable(refusal));
        QCOMPARE(storedState(model[1]), State::Reversed);
        f = nullptr;
    }

    // A line refers to a voucher by its journal and number as typed: another case or trailing
    // spaces still name the same voucher, both when the invoice is to be reversed and when the
    // payment's reversal is to be taken back after the invoice's.
    void referenceSpelledOtherwiseStillCounts_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("number");
        QTest::newRow("as stored") << QStringLiteral("SZ") << QStringLiteral("A1");
        QTest::newRow("lower case") << QStringLiteral("sz") << QStringLiteral("a1");
        QTest::newRow("trailing spaces") << QStringLiteral("SZ ") << QStringLiteral("A1  ");
    }
    void referenceSpelledOtherwiseStillCounts()
    {
        QFETCH(QString, journal);
        QFETCH(QString, number);
        VoucherFixture fixture;
        f = &fixture;
        model.clear();
        QVERIFY(store({QStringLiteral("SZ"), QStringLiteral("A1")}, {postingLine("529", "4543", 300000)}));
        TBizonylatTetelRecord pay = postingLine("4543", "384", 300000);
        pay.KAPCSEV = 2004;
        pay.KAPCSNAPLO = journal;
        pay.KAPCSBIZSZ = number;
        ModelVoucher payment{QStringLiteral("B"), QStringLiteral("B10")};
        payment.refs << 0;
        QVERIFY(store(payment, {pay}));

        QString refusal;
        QVERIFY(!change(0, false, VoucherQuiet, refusal));   // the paid invoice is kept
        QVERIFY2(refusal.contains(QStringLiteral("2004/SZ/A1")) && refusal.contains(QStringLiteral("2004/B/B10")), qPrintable(refusal));
        QCOMPARE(storedState(model[0]), State::Live);

        QVERIFY(change(1, false, VoucherQuiet, refusal));    // the payment reversed,
        QVERIFY(change(0, false, VoucherQuiet, refusal));    // then the invoice
        refusal.clear();
        QVERIFY(!change(1, false, VoucherQuiet, refusal));   // the payment's take-back is refused
        QVERIFY2(refusal.contains(QStringLiteral("A 2004/B/B10 bizonylat a stornózott 2004/SZ/A1 bizonylatot")), qPrintable(refusal));
        QCOMPARE(storedState(model[1]), State::Reversed);
        QCOMPARE(danglingReferences(), 0);
        f = nullptr;
    }

    // A reference names its year too: a January payment of 2004 settling a December invoice of
    // 2003 (spelled in lower case) keeps that invoice, while the invoice of 2004 that bears the
    // same journal and number is free to go and come back. Worked by hand:
    //   reverse 2004/SZ/A1          done (nothing refers to it)
    //   reverse 2003/SZ/A1          refused, 2004/B/B10 settles it
    //   take back 2004/SZ/A1        done (its own line refers to nothing)
    //   reverse 2004/B/B10          done; then reverse 2003/SZ/A1: done
    //   take back 2004/B/B10        refused, it would settle the reversed 2003/SZ/A1
    void referenceNamesItsYear()
    {
        VoucherFixture fixture;
        QVERIFY(fixture.opened);
        auto storeIn = [&](int year, const char *journal, const char *number, const TBizonylatTetelRecord &line) {
            TBizonylat b(&fixture.gear.DB_BizFej, &fixture.gear.DB_BizAFA, &fixture.gear.DB_BizTetel);
            b.SetQuiet(true);
            TBizonylatFejRecord h;
            TBizonylatFejek::ClearRecord(h);
            h.EV = int16_t(year);
            h.NAPLOJEL = QLatin1String(journal);
            h.BIZONYSZAM = QLatin1String(number);
            h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(year, year == 2003 ? 12 : 1, year == 2003 ? 20 : 10);
            b.SetHeader(h);
            TKontirBuffer buffer;
            buffer.Add(line);
            b.SetPostingLines(buffer);
            return b.Save();
        };
        // Toggles the storno mark of a voucher; the refusal's detail, or "done".
        auto toggle = [&](int year, const char *journal, const char *number) -> QString {
            fixture.gear.DB_BizFej.refresh();
            if (!fixture.gear.DB_BizFej.locate(QStringLiteral("EV;NAPLOJEL;BIZONYSZAM"),
                                               {year, QLatin1String(journal), QLatin1String(number)}))
                return QStringLiteral("not found");
            TBizonylatFejek seen(&fixture.gear.DB_BizFej);
            if (!seen.Read()) return QStringLiteral("not read");
            TBizonylat b(&fixture.gear.DB_BizFej, &fixture.gear.DB_BizAFA, &fixture.gear.DB_BizTetel);
            b.SetQuiet(true);
            if (b.ToggleStorno(seen.rec.STORNO)) return QStringLiteral("done");
            return QString::number(b.LastRefusalMessage()) + u' ' + b.LastRefusalDetail();
        };
        QVERIFY(storeIn(2003, "SZ", "A1", postingLine("529", "4541", 300000)));
        QVERIFY(storeIn(2004, "SZ", "A1", postingLine("529", "4541", 70000)));
        TBizonylatTetelRecord pay = postingLine("4541", "384", 300000);
        pay.KAPCSEV = 2003;
        pay.KAPCSNAPLO = QStringLiteral("sz");
        pay.KAPCSBIZSZ = QStringLiteral("a1 ");
        QVERIFY(storeIn(2004, "B", "B10", pay));

        QCOMPARE(toggle(2004, "SZ", "A1"), QStringLiteral("done"));
        QString why = toggle(2003, "SZ", "A1");
        QVERIFY2(why.startsWith(QStringLiteral("2027 ")) && why.contains(QStringLiteral("A 2003/SZ/A1 bizonylatot a 2004/B/B10")),
                 qPrintable(why));
        QCOMPARE(toggle(2004, "SZ", "A1"), QStringLiteral("done"));
        QCOMPARE(toggle(2004, "B", "B10"), QStringLiteral("done"));
        QCOMPARE(toggle(2003, "SZ", "A1"), QStringLiteral("done"));
        why = toggle(2004, "B", "B10");
        QVERIFY2(why.startsWith(QStringLiteral("2027 ")) && why.contains(QStringLiteral("a stornózott 2003/SZ/A1")), qPrintable(why));
        QCOMPARE(fixture.count("BizonylatFej", "STORNO=1"), 2);   // 2003/SZ/A1 and 2004/B/B10
    }

    // A new live voucher, or an edit of a live one, whose line refers to a reversed or deleted
    // invoice is refused by the write itself, naming both, and nothing of it is stored.
    void liveVoucherReferringToEndedOneIsRefused_data()
    {
        QTest::addColumn<bool>("removed");   // the invoice deleted, else reversed
        QTest::addColumn<bool>("byEdit");    // a live payment edited to gain the line, else a new one
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("why");
        QTest::newRow("new, reversed") << false << false << QStringLiteral("SZ") << QStringLiteral("A1") << QStringLiteral("stornózott");
        // A number no stored voucher bears cannot be told from one typed for an invoice not entered
        // (yet): a new or changed payment naming it is stored (only its take-back counts it deleted).
        QTest::newRow("new, deleted") << true << false << QStringLiteral("SZ") << QStringLiteral("A1") << QString();
        QTest::newRow("new, reversed, spelled otherwise") << false << false << QStringLiteral("sz") << QStringLiteral("A1 ")
                                                          << QStringLiteral("stornózott");
        QTest::newRow("edit, reversed") << false << true << QStringLiteral("SZ") << QStringLiteral("A1") << QStringLiteral("stornózott");
        QTest::newRow("edit, deleted") << true << true << QStringLiteral("SZ") << QStringLiteral("A1") << QString();
    }
    void liveVoucherReferringToEndedOneIsRefused()
    {
        QFETCH(bool, removed);
        QFETCH(bool, byEdit);
        QFETCH(QString, journal);
        QFETCH(QString, number);
        QFETCH(QString, why);
        VoucherFixture fixture;
        f = &fixture;
        model.clear();
        CompanyData().FizikaiTorles = true;
        QVERIFY(store({QStringLiteral("SZ"), QStringLiteral("A1")}, {postingLine("529", "4543", 300000)}));
        QString refusal;
        QVERIFY(change(0, removed, VoucherQuiet, refusal));
        if (byEdit) QVERIFY(store({QStringLiteral("B"), QStringLiteral("B10")}, {postingLine("384", "911", 5000)}));
        const int linesBefore = f->count("BizonylatTetelek", "NAPLOJEL='B'");

        TBizonylat b(&f->gear.DB_BizFej, &f->gear.DB_BizAFA, &f->gear.DB_BizTetel);
        b.SetQuiet(true);
        TBizonylatFejRecord h;
        TBizonylatFejek::ClearRecord(h);
        h.EV = 2004;
        h.NAPLOJEL = QStringLiteral("B");
        h.BIZONYSZAM = QStringLiteral("B10");
        h.BIZONYKELT = h.TELJESKELT = h.AFADATUM = QDate(2004, 3, 12);
        b.SetHeader(h);
        TBizonylatTetelRecord pay = postingLine("4543", "384", 300000);
        pay.KAPCSEV = 2004;
        pay.KAPCSNAPLO = journal;
        pay.KAPCSBIZSZ = number;
        TKontirBuffer buffer;
        buffer.Add(pay);
        b.SetPostingLines(buffer);
        const bool stored = byEdit ? b.SaveReplacing(2004, QStringLiteral("B"), QStringLiteral("B10")) : b.Save();
        if (why.isEmpty()) {
            QVERIFY2(stored, qPrintable(b.LastRefusalText()));
            QCOMPARE(f->count("BizonylatTetelek", "NAPLOJEL='B' AND KAPCSBIZSZ='A1'"), 1);
            f = nullptr;
            return;
        }
        QVERIFY(!stored);
        QCOMPARE(b.LastRefusalMessage(), 2027);
        QVERIFY2(b.LastRefusalDetail().contains(QStringLiteral("A 2004/B/B10 bizonylat a %1 2004/SZ/A1 bizonylatot").arg(why)),
                 qPrintable(b.LastRefusalDetail()));
        // Nothing stored: no new payment, or the edited one as it was (its one plain line).
        QCOMPARE(f->count("BizonylatFej", "NAPLOJEL='B'"), byEdit ? 1 : 0);
        QCOMPARE(f->count("BizonylatTetelek", "NAPLOJEL='B'"), linesBefore);
        QCOMPARE(f->count("BizonylatTetelek", "NAPLOJEL='B' AND KAPCSBIZSZ<>''"), 0);
        QCOMPARE(danglingReferences(), 0);
        f = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestVoucherReferences)
#include "tst_voucherreferences.moc"
