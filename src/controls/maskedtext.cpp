/*
 * Shapes amounts and codes by a pattern, reads them back, and works out what a key does to a
 * field's text and caret. A number field is edited as raw text: the change is made,
 * ParseAmountText reads the amount that is left, and FormatAmountByMask puts separators and
 * decimals back. A code field works by position instead, with text index p facing mask index p,
 * and deletions shift characters inside one run of placeholders. MaskedEditKeys holds the settings
 * but no text, so its handlers are const and change the EditState they are given.
 */
#include "controls/maskedtext.h"

#include <QtGlobal>
#include <climits>

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isNumberPosition(QChar c) { return c == u'#' || c == u'9' || c == u'X'; }

// The fixed-point text of an amount with `decimals` decimals ('.' as decimal point),
// rounded half away from zero.
QString fixedText(Money value, int decimals)
{
    const Money r = value.rounded(qMin(decimals, 4));
    const int64_t units = r.units();
    const bool negative = units < 0;
    // Negated as unsigned, because the smallest int64 value has no positive counterpart and
    // negating it as signed would overflow.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    QString out = QString::number(magnitude / uint64_t(Money::Scale));
    if (decimals > 0) {
        // The remainder is padded to four digits before it is cut: 3,05 leaves 500, which becomes
        // "0500" and then "05". Without the padding it would read as 3.50.
        QString frac = QString::number(magnitude % uint64_t(Money::Scale)).rightJustified(4, u'0');
        if (decimals < 4) frac.truncate(decimals);
        while (frac.size() < decimals) frac.append(u'0');
        out += u'.' + frac;
    }
    if (negative) out.prepend(u'-');
    return out;
}

int clampCaret(int caret, const QString &text) { return qBound(0, caret, int(text.size())); }

} // namespace

Money ParseAmountText(const QString &text)
{
    constexpr int64_t limit = INT64_MAX;
    bool whole = true, negative = false;
    int64_t acc = 0, weight = 0;
    // Traced for "-1.234,5": the '-' flips the sign, the dot is skipped, the digits build 1234
    // times Scale, the comma switches to the fraction, and the 5 adds five tenths of Scale, giving
    // -1234.5.
    for (QChar c : text) {
        if (c == u',') {
            whole = !whole;
            weight = Money::Scale;
        } else if (c == u'-') {
            negative = !negative;
        } else if (isAsciiDigit(c)) {
            const int d = c.unicode() - u'0';
            if (whole) {
                // Rearranged so that the test itself cannot overflow. Once acc has reached the
                // limit, further whole digits leave it there.
                if (acc > (limit - d * Money::Scale) / 10) acc = limit;
                else acc = acc * 10 + d * Money::Scale;
            } else {
                // The weight falls to 0 at the fifth decimal, so later digits add nothing.
                weight /= 10;
                if (acc <= limit - d * weight) acc += d * weight;
            }
        }
    }
    return Money::fromUnits(negative ? -acc : acc);
}

QString FormatByMask(const QString &maskIn, Money value)
{
    QString mask = maskIn;
    if (mask.startsWith(u'+')) mask[0] = u'X';
    // total counts digit positions and commas but not thousands separators; commaPos is the
    // 1-based place of the first comma. "#.##9,99" gives total 7 and commaPos 5, hence two
    // decimals. A mask without a comma gets none.
    int total = 0, commaPos = -1;
    for (QChar c : mask) {
        if (isNumberPosition(c) || c == u',') {
            ++total;
            if (c == u',' && commaPos < 0) commaPos = total;
        }
    }
    if (commaPos < 0) commaPos = total;
    QString fixed = fixedText(value, total - commaPos).rightJustified(total, u' ');
    // Whole digits beyond the pattern's positions are kept in front of the shaped text.
    QString overflow;
    // With "#.##9,99", 12345 becomes "12345.00", one character too long. The "1" goes in front and
    // the rest is shaped as "2.345,00", so the result is "12.345,00".
    if (fixed.size() > total) {
        overflow = fixed.left(fixed.size() - total);
        fixed = fixed.right(total);
    }

    QString out = overflow;
    int ti = 0;
    bool significant = !overflow.trimmed().isEmpty() && overflow.trimmed() != QStringLiteral("-");
    bool minusWaits = false;   // a '-' that moves onto the next thousands separator
    // Skips the '.' of the fixed text, since the mask supplies the decimal comma; gives blanks
    // once the digits run out.
    auto next = [&]() -> QChar {
        while (ti < fixed.size() && fixed[ti] == u'.') ++ti;
        return ti < fixed.size() ? fixed[ti++] : QChar(u' ');
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar m = mask[i];
        // Must come before the test that blanks an early separator, or the waiting minus would be
        // lost.
        if (m == u'.' && minusWaits) {
            out += u'-';
            minusWaits = false;
        } else if (isNumberPosition(m)) {
            const QChar c = next();
            // Keeps the sign next to its digits: -123 in "#.##9,99" becomes " -123,00", where
            // writing the minus at once would give "- 123,00".
            if (c == u'-' && i + 1 < mask.size() && mask[i + 1] == u'.') {
                out += u' ';
                minusWaits = true;
                continue;
            }
            out += c;
            if (c != u' ' && c != u'-') significant = true;
        } else if (m == u'.' && !significant) {
            out += u' ';
        } else {
            out += m;
        }
    }
    return out;
}

QString FormatAmountByMask(const QString &mask, Money value)
{
    return FormatByMask(mask, value).trimmed();
}

bool IsPatternPlaceholder(QChar c)
{
    // '#' is a digit position for amounts but a literal in code patterns.
    return c == u'9' || c == u'A' || c == u'X' || c == u'a' || c == u'x';
}

QString FormatTextByMask(const QString &text, const QString &mask)
{
    QString out;
    int ti = 0;
    for (QChar m : mask) {
        if (m == u';') break;
        if (IsPatternPlaceholder(m)) {
            if (ti < text.size()) out += text[ti++];
        } else {
            out += m;
        }
    }
    return out;
}

QString TextAtPlaceholders(const QString &text, const QString &mask)
{
    QString out;
    const int n = qMin(text.size(), mask.size());
    for (int i = 0; i < n; ++i)
        if (IsPatternPlaceholder(mask[i])) out += text[i];
    return out;
}

int CharsAfterComma(const QString &text)
{
    const int at = text.indexOf(u',');
    return at < 0 ? 0 : int(text.size()) - at - 1;
}

bool ParsePastedAmount(const QString &textIn, Money *out)
{
    QString t;
    for (QChar c : textIn)
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F)) t += c;
    bool negative = false;
    // One minus is taken off. A second one, as in "-5-", stays in the text and fails the character
    // check below.
    if (t.startsWith(u'-')) { negative = true; t.remove(0, 1); }
    else if (t.endsWith(u'-')) { negative = true; t.chop(1); }
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!isAsciiDigit(c) && c != u',' && c != u'.') return false;

    const int commas = t.count(u',');
    if (commas > 1) return false;
    QString plain;
    // "1.234,50" loses its dot and keeps the comma, while "1,234.50" is refused because a dot
    // follows the comma. Without a comma, "12.5" keeps its dot as the decimal point, but "1.234"
    // reads as 1234 and "1.234.567" as 1234567.
    if (commas == 1) {
        const int comma = t.indexOf(u',');
        if (t.indexOf(u'.', comma) >= 0) return false;
        plain = t;
        plain.remove(u'.');
    } else if (t.count(u'.') == 1 && t.size() - t.indexOf(u'.') - 1 != 3) {
        plain = t;                                   // a lone decimal point
    } else {
        plain = t;
        plain.remove(u'.');
    }
    Money m;
    // On failure *out is left untouched.
    if (!Money::parse(plain, &m)) return false;
    *out = negative ? -m : m;
    return true;
}

// The search stops at the last mask position even when that is a literal, and a p outside the mask
// comes back unchanged, so callers must still check what they got.
int NextPlaceholder(const QString &mask, int p)
{
    while (p + 1 < mask.size() && p >= 0 && !IsPatternPlaceholder(mask[p])) ++p;
    return p;
}

// Walks left, from beyond the end of the mask too, and stops at 0 even when a literal stands
// there. A negative p comes back unchanged, which patternKey uses to detect a Backspace at the
// start.
int PrevPlaceholder(const QString &mask, int p)
{
    while (p > 0 && (p >= mask.size() || !IsPatternPlaceholder(mask[p]))) --p;
    return p;
}

void DeleteAtPlaceholder(QString &text, const QString &mask, int p)
{
    if (p < 0 || p >= mask.size() || p >= text.size() || !IsPatternPlaceholder(mask[p])) return;
    // The run ends at the next literal, so other groups are not disturbed: deleting at 0 in
    // "123-45" under "999-99" gives "23 -45".
    int end = p;
    while (end < mask.size() && end < text.size() && IsPatternPlaceholder(mask[end])) ++end;
    for (int i = p; i + 1 < end; ++i) text[i] = text[i + 1];
    text[end - 1] = u' ';
}

void DeleteRange(QString &text, const QString &mask, int a, int b)
{
    int v = b;
    // Goes from right to left because each deletion pulls the following characters into the gap.
    // Removing positions 1 and 2 of "1234" gives "124 " and then "14  "; going left to right would
    // skip a character.
    while (a < v) {
        --v;
        v = PrevPlaceholder(mask, v);
        DeleteAtPlaceholder(text, mask, v);
    }
}

MaskedMode MaskedEditKeys::mode() const
{
    if (mask.isEmpty()) return MaskedMode::Plain;
    switch (valueKind) {
    case MaskedValueKind::Integer:
    case MaskedValueKind::Currency: return MaskedMode::Numeric;
    case MaskedValueKind::String: return MaskedMode::Pattern;
    case MaskedValueKind::None: break;
    }
    return MaskedMode::Plain;
}

QString MaskedEditKeys::reformat(const QString &text) const
{
    // Any leftover text becomes a valid amount: "1.34,00" turns into "134,00" under "#.##9,99",
    // and an empty text becomes zero.
    return FormatAmountByMask(mask, ParseAmountText(text));
}

bool MaskedEditKeys::keyPress(EditState &st, QChar key, const std::function<void(QChar &)> &onKeyPress,
                              bool *refused) const
{
    if (refused) *refused = false;
    if (!negativeEnable && key == u'-') return true;
    if (onKeyPress) {
        // The form's handler runs before the read-only and mode checks, so it is called in plain
        // and read-only fields as well.
        onKeyPress(key);
        if (key.isNull()) return true;
    }
    if (readOnly) return false;
    switch (mode()) {
    case MaskedMode::Numeric: numericKey(st, key, refused); return true;
    case MaskedMode::Pattern: patternKey(st, key); return true;
    case MaskedMode::Plain: break;
    }
    return false;
}

int MaskedEditKeys::decimalsOverflowed(const EditState &st, QChar key) const
{
    // Describes the same case that numericKey refuses for a digit typed at the very end; the two
    // tests must stay in step, or the user gets the wrong notice. With two decimals kept, a 1
    // typed behind "0,00" gives 2.
    if (mode() != MaskedMode::Numeric || !isAsciiDigit(key) || key == u'0' || st.selLength > 0) return -1;
    const int kept = CharsAfterComma(mask);
    const int at = int(st.text.indexOf(u','));
    if (kept == 0 || at < 0 || CharsAfterComma(st.text) < kept) return -1;
    return st.selStart >= int(st.text.size()) ? kept : -1;
}

bool MaskedEditKeys::numericKey(EditState &st, QChar key, bool *refused) const
{
    const auto refuse = [refused] {
        if (refused) *refused = true;
        return true;
    };
    QString t = st.text;
    const int s = qBound(0, st.selStart, int(t.size()));
    const int l = qBound(0, st.selLength, int(t.size()) - s);
    const int L = t.size();
    const int tf = CharsAfterComma(t);
    const int mf = CharsAfterComma(mask);
    // W is the index just behind the comma, or the text's end without one: for "1.234,50" L is 8,
    // tf is 2 and W is 6. A caret at W or further right edits decimals if the mask has any.
    const int W = L - tf;
    const int P = mask.size();
    const bool inFraction = s >= W && mf > 0;
    int caret = s;

    if (key == u'\b') {
        if (l == 0) {
            // The comma cannot be deleted, so Backspace right behind it does nothing.
            if (s == 0 || t[s - 1] == u',') return true;
            t.remove(s - 1, 1);
            t = reformat(t);
            // In the whole part the caret keeps its distance from the right end, because
            // separators may come or go to its left: Backspace at 5 in "1.234,50" gives "123,50"
            // with the caret at 3. Among the decimals it steps one place left.
            caret = inFraction ? s - 1 : int(t.size()) - L + s;
        } else {
            t.remove(s, l);
            t = reformat(t);
            caret = s;
        }
    } else if (key == u',') {
        // A typed comma is not inserted; it moves the caret behind the existing one.
        caret = W;
    } else if (key == u'-') {
        if (mask.startsWith(u'+')) return true;
        if (l > 0 && l >= L) {
            // A minus typed over the whole amount selected starts a new, negative amount, as a
            // digit typed over it starts a new one: "-5" over a selected 18,00 is -5,00.
            EditState zero{reformat(QStringLiteral("0")), 0, 0};
            numericKey(zero, key, refused);
            st = zero;
            return true;
        }
        // Compares the characters up to and including the comma with what the mask offers there.
        // "123,50" has 4 of 6 in "#.##9,99" and can take a sign; "1.234,50" has 6 of 6 and cannot.
        const bool room = L - tf < P - mf;
        if (t.startsWith(u'-')) {
            t.remove(0, 1);
            caret = room ? s - 1 : s;
        } else if (room || t.isEmpty()) {
            t.prepend(u'-');
            caret = s + 1;
        } else {
            // No room for the sign: the leading digit stays.
            return refuse();
        }
        // On a zero amount the caret goes behind the zero, so the digits typed next replace it
        // as they do after the keypad minus: "-1.000" typed over a selected 0,00 is -1000.
        if (ParseAmountText(t).isZero()) {
            const int comma = int(t.indexOf(u','));
            caret = comma < 0 ? int(t.size()) : comma;
        }
    } else if (isAsciiDigit(key)) {
        // A decimal behind the last one the field keeps: a 0 changes nothing, any other digit
        // would be lost without a word.
        if (l == 0 && inFraction && tf == mf && s >= L) return key == u'0' ? true : refuse();
        if (key == u'0' && l == 0 && !inFraction && ParseAmountText(t).isZero()) {
            // A zero typed into a zero amount changes nothing; a minus typed before it stays.
            return true;
        }
        if (l > 0) {
            // The digit replaces the whole selection: 5 typed over a fully selected "0,00" leaves
            // "5", shaped as "5,00", with the caret at 1.
            t.replace(s, l, key);
            t = reformat(t);
            caret = s + 1;
        } else if (L < P) {
            t.insert(s, key);
            // A digit typed among the decimals pushes the last one out, so their number stays the
            // same: 5 at caret 2 in "0,00" gives "0,50".
            if (tf == mf && mf > 0 && s >= W) t.chop(1);
            t = reformat(t);
            // Measured from the right end again: 4 typed at 3 in "123,50" gives "1.234,50" with
            // the caret at 5, behind the new digit and the added separator. Among the decimals it
            // needs one more step.
            caret = int(t.size()) - L + s + (inFraction ? 1 : 0);
        } else if (inFraction) {
            // Decimals can still be typed when the text fills the pattern, since its length does
            // not change: 7 at 6 in "1.234,50" gives "1.234,75".
            t.insert(s, key);
            t.chop(1);
            t = reformat(t);
            caret = s + 1;
        } else {
            // A full field takes no further digit: dropping the leading one would change the
            // amount typed into another one.
            return refuse();
        }
    } else {
        // Other characters are consumed without any change, which keeps letters out of a number
        // field.
        return true;
    }
    st.text = t;
    st.selStart = clampCaret(caret, t);
    st.selLength = 0;
    return true;
}

bool MaskedEditKeys::patternKey(EditState &st, QChar key) const
{
    QString t = st.text;
    const int s = qMax(0, st.selStart);
    const int l = qMax(0, st.selLength);
    if (key == u'\b') {
        if (l == 0) {
            // Steps back over literals: Backspace at 3 in "12-34" under "99-99" deletes the 2 and
            // leaves the caret at 1.
            const int p = PrevPlaceholder(mask, s - 1);
            if (p < 0) return true;
            DeleteAtPlaceholder(t, mask, p);
            st.text = t;
            st.selStart = clampCaret(p, t);
        } else {
            DeleteRange(t, mask, s, s + l);
            st.text = t;
            st.selStart = clampCaret(s - 1, t);
        }
        st.selLength = 0;
        return true;
    }
    if (key < u' ') return true;
    // Typing jumps over literals: at caret 2 in "99-99" the next digit lands at 3. If the search
    // ends on a trailing literal, the tests below reject the key.
    const int p = NextPlaceholder(mask, s);
    if (p < 0 || p >= mask.size()) return true;
    const QChar m = mask[p];
    bool accepted;
    // The letter test covers ASCII alone, so accented letters, blanks and punctuation fit just 'X'
    // and 'x'.
    if (isAsciiDigit(key)) accepted = m == u'9' || m == u'X' || m == u'x';
    else if (isAsciiLetter(key)) accepted = m == u'A' || m == u'X' || m == u'a' || m == u'x';
    else accepted = m == u'X' || m == u'x';
    if (!accepted) return true;
    while (t.size() <= p) t += u' ';
    if (l > 0) {
        // The selected placeholders are blanked, not closed up, and this must precede writing the
        // key: 9 typed over a fully selected "12-34" gives "9 -  ".
        for (int i = p; i < s + l && i < t.size() && i < mask.size(); ++i)
            if (IsPatternPlaceholder(mask[i])) t[i] = u' ';
    }
    t[p] = key;
    st.text = t;
    st.selStart = clampCaret(p + 1, t);
    st.selLength = 0;
    return true;
}

bool MaskedEditKeys::deleteKey(EditState &st) const
{
    if (readOnly) return false;
    QString t = st.text;
    const int s = qBound(0, st.selStart, int(t.size()));
    const int l = qBound(0, st.selLength, int(t.size()) - s);
    const int L = t.size();
    if (valueKind == MaskedValueKind::Currency && !mask.isEmpty()) {
        int caret = s;
        if (l == 0) {
            // Delete in front of the comma does nothing, so the decimal comma stays.
            if (s >= L || t[s] == u',') return true;
            t.remove(s, 1);
            t = reformat(t);
            // L - 1 is the length after the removal, so the caret keeps its distance from the
            // right end: Delete at 2 in "1.234,50" gives "134,50" with the caret at 1. Among the
            // decimals it stays where it was.
            if (s < L - CharsAfterComma(t)) caret = int(t.size()) - (L - 1) + s;
        } else {
            t.remove(s, l);
            t = reformat(t);
        }
        st.text = t;
        st.selStart = clampCaret(caret, t);
        st.selLength = 0;
        return true;
    }
    // Left to the caller; TMaskedEdit::shapeDelete reshapes the number after cutting a selection.
    if (valueKind == MaskedValueKind::Integer) return false;
    if (mode() != MaskedMode::Pattern) return false;
    int caret = s;
    if (l == 0) {
        // In front of a literal the next placeholder is deleted and the caret moves there: Delete
        // at 2 in "12-34" gives "12-4 " with the caret at 3.
        const int p = NextPlaceholder(mask, s);
        DeleteAtPlaceholder(t, mask, p);
        caret = p;
    } else {
        DeleteRange(t, mask, s, s + l);
    }
    st.text = t;
    st.selStart = clampCaret(caret, t);
    st.selLength = 0;
    return true;
}

bool MaskedEditKeys::keypadMinus(EditState &st) const
{
    if (!negativeEnable) return true;
    // The whole part alone is tested, so 0,50 counts too.
    if (st.selStart == 0 && ParseAmountText(st.text).wholePart() == 0 && !st.text.isEmpty()) {
        st.selStart = 1;
        st.selLength = 0;
    }
    return false;
}

bool MaskedEditKeys::paste(EditState &st, const QString &text, bool *refused) const
{
    if (refused) *refused = false;
    if (readOnly) return true;
    switch (mode()) {
    case MaskedMode::Plain:
        return false;
    case MaskedMode::Pattern:
        for (QChar c : text) {
            // Control characters are skipped; a '\b' in the text would otherwise act as Backspace.
            // Pasted literals do no harm where the placeholder refuses them: "12-34" fills "99-99"
            // just as "1234" does.
            if (c < u' ') continue;
            patternKey(st, c);
        }
        return true;
    case MaskedMode::Numeric:
        break;
    }
    Money value;
    bool ok = ParsePastedAmount(text, &value);
    if (ok && value.isNegative() && (!negativeEnable || mask.startsWith(u'+'))) ok = false;
    if (ok) {
        // The field must show the value as it is: no more decimals, no more whole digits.
        int decimals = CharsAfterComma(mask);
        if (mask.indexOf(u',') < 0) decimals = 0;
        // A value that rounding would change is refused: 1,255 does not fit two decimals, while
        // 1,250 does.
        if (value.rounded(decimals) != value) ok = false;
        // The untrimmed text has one character for each mask character, so a longer one means that
        // digits or the sign spilled over: -1234,50 takes 9 characters in the 8 of "#.##9,99" and
        // is refused.
        const QString shaped = FormatByMask(mask, value);
        if (shaped.size() > mask.size()) ok = false;
    }
    if (!ok) {
        if (refused) *refused = true;
        return true;
    }
    st.text = FormatAmountByMask(mask, value);
    st.selStart = st.text.size();
    st.selLength = 0;
    return true;
}
