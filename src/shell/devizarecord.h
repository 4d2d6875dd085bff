#pragma once
// One currency rate record as the exchange-rate dialog edits it, and the dialog's checks,
// without widgets. The company data layer copies its rate rows into and out of this record.
#include "platform/money.h"

#include <QDate>
#include <QString>

struct TDevizaRecord {
    QString DEVIZANEM;          // currency code, at most 3 characters
    QString DEVIZANEV;          // name, at most 20 characters
    int MENNYISEG = 1;          // conversion quantity (units the rates are given for)
    Money VETELI = Money::fromInt(1);      // buying rate
    Money ELADASI = Money::fromInt(1);     // selling rate
    Money MNB = Money::fromInt(1);         // middle (central-bank) rate
    Money ERTEKELESI = Money::fromInt(1);  // valuation rate
    QDate DATUM = QDate(1980, 1, 1);       // rates valid from

    bool operator==(const TDevizaRecord &) const = default;
};

// Dialog modes and the rate the caller needs.
enum TDevizaMode { dmView = 0, dmEdit = 1, dmNew = 2, dmRateOnly = 3 };
enum TDevizaRateKind { rkNone = -1, rkBuySell = 0, rkMiddle = 1, rkValuation = 2 };

// Which field a check points at.
enum class TDevizaField { None, Code, Name, Quantity, Buying, Selling, Middle, Valuation, Date };

struct TDevizaCheck {
    int message = 0;                 // catalogue number; 0 when everything passed
    TDevizaField field = TDevizaField::None;
    bool question = false;           // a Yes/No warning instead of a refusal
    QString detail;                  // detail line of a warning
};

// The first failing check of a record in the order the dialog asks them; then the warning for
// a needed rate left at 1.0000 (the value a new record starts with).
TDevizaCheck CheckDevizaRecord(const TDevizaRecord &record, int rateKind);
