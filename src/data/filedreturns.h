#pragma once
// The final VAT returns already filed (the finished-returns register's rows of return type
// final) and the question every write of the books asks before it changes a voucher of a filed
// period: the books are then no longer what was filed, so the user is told which return (its
// period and submission date) and goes on only on Yes, No being the default.
//
// The question is asked before the write's transaction (never a dialog while the database is
// held); inside the transaction the register is read again and a return the user did not accept
// (one filed meanwhile on another desk, or any return in a run nobody watches) refuses the write,
// naming the return. A run keeps one consent for all its vouchers, so it asks once for the
// returns it touches and never twice for one return.
#include "data/records/voucherrecords.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace mvdata { class CompanyDatabase; }

struct TFiledReturn {
    int DateKind = 0;   // 0: the period holds performance dates, 1: VAT dates
    QDate From, To, Submitted;
    // "2004.04.01. - 2004.06.30., benyújtva: 2004.07.20."
    QString Text() const;
    // Whether the voucher's date of the return's kind lies in its period.
    bool Covers(const TBizonylatFejRecord &Header) const;
    // Whether the period shares a day with From..To.
    bool Meets(const QDate &SpanFrom, const QDate &SpanTo) const;
    bool operator==(const TFiledReturn &) const = default;
};

// The filed final returns in the order of their periods; false when the register cannot be read.
bool ReadFiledReturns(mvdata::CompanyDatabase &Db, QList<TFiledReturn> &Returns);

class TFiledPeriodConsent {
public:
    enum class Mode {
        Ask,        // a user watches: one question per write or run
        Unattended  // nobody watches: nothing asked, a filed period is refused
    };
    explicit TFiledPeriodConsent(Mode WhoWatches = Mode::Ask) : m_mode(WhoWatches) {}

    Mode WhoWatches() const { return m_mode; }
    // Before a write of these vouchers: the filed returns they fall in that were not answered
    // yet are named in one question. True when there is none or the user went on; false when
    // the user said No now or before, or nobody watches (Declined() then names the returns).
    // A register that cannot be read refuses.
    bool Confirm(mvdata::CompanyDatabase &Db, const QList<TBizonylatFejRecord> &Headers);
    // The same for a run that writes vouchers dated From..To (any of their dates).
    bool ConfirmSpan(mvdata::CompanyDatabase &Db, const QDate &From, const QDate &To);
    // Whether a question is due for these vouchers (a filed return not answered yet), without
    // asking: a run commits what it holds open before it asks.
    bool WouldAsk(mvdata::CompanyDatabase &Db, const QList<TBizonylatFejRecord> &Headers) const;
    // Inside the write: why the voucher may not be written (a filed return it falls in that was
    // not accepted), as a refusal naming the return; empty when it may.
    QString RefusalFor(mvdata::CompanyDatabase &Db, const TBizonylatFejRecord &Header) const;
    // The refusal of the last Confirm that did not go on, naming the returns; empty otherwise.
    const QString &Declined() const { return m_declinedText; }
    // A new try of a user's own write is asked again: the No answers are forgotten.
    void ForgetRefusals() { m_declined.clear(); }
    // The run has asked its one question up front: from now on a return not answered then
    // (one filed meanwhile on another desk) is refused and named, never asked about.
    void AskNoMore() { m_askNoMore = true; }
    // How many questions were asked.
    int QuestionsAsked() const { return m_asked; }
    // Runs once, the first time a Confirm goes on (the returns answered Yes, or none to ask
    // about), before the caller writes: a run writes its log lines there, so a run refused at its
    // question leaves none. A text from it refuses as a No would, Declined() giving that text.
    std::function<QString()> OnGoingOn;

    // The refusal text for a return: "... (2004.04.01. - 2004.06.30., benyújtva: 2004.07.20.) ...".
    static QString RefusalText(const QString &Returns);

private:
    bool decide(const QList<TFiledReturn> &Touched);
    bool goOn();

    Mode m_mode;
    QList<TFiledReturn> m_accepted, m_declined;
    QString m_declinedText;
    int m_asked = 0;
    bool m_askNoMore = false;
};
