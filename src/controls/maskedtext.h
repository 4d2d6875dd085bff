#pragma once
// Pattern-shaped number and code texts and the key handling of the masked number edit,
// without widgets.
//
// Pattern characters for numbers: '9', 'X' and '#' are digit positions, ',' the decimal comma,
// '.' a thousands separator (blank before the first significant digit), a leading '+' a digit
// position in a field without minus. For codes ("pattern mode"): '9' takes a digit, 'A'/'a'
// an ASCII letter, 'X'/'x' any character from the blank up; everything else is a literal that
// never moves.
#include "controls/editstate.h"
#include "platform/money.h"

#include <QChar>
#include <QString>
#include <functional>

// The amount a text holds: digits before the first ',' are the whole part, up to four after it
// the fraction (later ones add nothing); every further ',' switches between the two; an odd
// number of '-' anywhere makes it negative; every other character is skipped. A value too
// large for money stops growing at the largest amount.
Money ParseAmountText(const QString &text);

// The amount shaped by a number pattern (not trimmed). A value with more whole digits than the
// pattern has positions keeps all of them in front of the shaped part, so the shown value is
// never a different number.
QString FormatByMask(const QString &mask, Money value);
// Trimmed FormatByMask: the text a number field shows for a value.
QString FormatAmountByMask(const QString &mask, Money value);

// A text poured into a code pattern: placeholders take the next character of the text (nothing
// once it is used up), literals are copied; a ';' ends the pattern.
QString FormatTextByMask(const QString &text, const QString &mask);

// The characters of `text` that stand at placeholder positions of `mask`, literals left out.
QString TextAtPlaceholders(const QString &text, const QString &mask);

// Number of characters after the first ',' (0 without a comma).
int CharsAfterComma(const QString &text);

// An amount pasted into a number field: blanks dropped; one ',' is the decimal comma and every
// '.' in front of it a thousands separator; without a comma a single '.' followed by other than
// exactly three digits is a decimal point, else the dots are thousands separators; a leading or
// trailing '-' makes it negative. Anything else (letters, several commas, more than four
// decimals, nothing readable) gives false.
bool ParsePastedAmount(const QString &text, Money *out);

// How the masked edit treats keys, fixed by the kind of the value last given to it.
enum class MaskedValueKind { None, Integer, Currency, String };
enum class MaskedMode { Plain, Numeric, Pattern };

// Key handling of the masked number edit. Each handler returns true when it consumed the key
// (the state may have changed) and false when the plain edit should handle it.
class MaskedEditKeys {
public:
    QString mask;
    bool negativeEnable = false;
    bool readOnly = false;
    MaskedValueKind valueKind = MaskedValueKind::None;

    MaskedMode mode() const;

    // A typed character ('\b' for Backspace). `onKeyPress` (the form's key-press handler) sees the
    // character after a forbidden minus was discarded and may change it or set it to null. A
    // digit a full number field has no room for is refused (true, the state unchanged and
    // *refused set): no digit typed before it is dropped to make room.
    bool keyPress(EditState &st, QChar key,
                  const std::function<void(QChar &)> &onKeyPress = {}, bool *refused = nullptr) const;
    // The decimals the number field keeps when `key` is a digit other than 0 typed behind the
    // last of them (keyPress refuses it: the value would silently lose it), else -1.
    int decimalsOverflowed(const EditState &st, QChar key) const;
    // The Delete key.
    bool deleteKey(EditState &st) const;
    // The minus key of the numeric keypad, before its character arrives: consumed when no minus
    // may be typed; in front of a zero value the caret steps behind the zero, so the next digit
    // replaces it.
    bool keypadMinus(EditState &st) const;
    // A pasted text: a number field takes it as a whole new amount when it reads as one and fits
    // the pattern (else refused, returning true with the state unchanged and *refused set);
    // a code field takes its characters as if typed. False in plain mode.
    bool paste(EditState &st, const QString &text, bool *refused = nullptr) const;

    // The text of a number field after an edit: the amount it holds, shaped again.
    QString reformat(const QString &text) const;

private:
    bool numericKey(EditState &st, QChar key, bool *refused) const;
    bool patternKey(EditState &st, QChar key) const;
};

// Position operations of code patterns (a caret p faces pattern character p).
bool IsPatternPlaceholder(QChar c);
int NextPlaceholder(const QString &mask, int p);
int PrevPlaceholder(const QString &mask, int p);
// Removes the character at p; the rest of the run of placeholders moves left and its last
// position becomes a blank. Literals never move. Nothing happens outside a placeholder.
void DeleteAtPlaceholder(QString &text, const QString &mask, int p);
void DeleteRange(QString &text, const QString &mask, int a, int b);
