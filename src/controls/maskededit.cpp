/*
 * Ties a one-line Qt edit to the widget-free key rules of MaskedEditKeys. A value setter records
 * the kind of value before it shows the text, and that kind together with the mask decides whether
 * input is treated as a number, a code or plain text. A typed key becomes an EditState, m_keys
 * reshapes it and the result is written back; keys that m_keys leaves alone go on to
 * TLineEditBase. No amount is kept beside the text, so the getters parse what is displayed.
 */
#include "controls/maskededit.h"

#include "platform/interaction.h"

#include <QKeyEvent>

QChar TypedChar(const QKeyEvent *e)
{
    // Tested before the modifiers, so Backspace gives '\b' even with Ctrl held.
    if (e->key() == Qt::Key_Backspace) return QChar(u'\b');
    const QString t = e->text();
    if (t.size() != 1) return {};
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return {};
    const QChar c = t[0];
    if (c < u' ' || c == QChar(0x7F)) return {};
    return c;
}

TMaskedEdit::TMaskedEdit(QWidget *parent) : TLineEditBase(parent)
{
    QLineEdit::setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TMaskedEdit::SetMask(const QString &mask)
{
    // The text already shown is not reshaped; a new mask takes effect at the next setter call or
    // edit.
    m_keys.mask = mask;
    m_hasMask = !mask.isEmpty();
}

void TMaskedEdit::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    // With the focus inside, the alignment is just stored, and focusOutEvent applies it later.
    if (!hasFocus()) QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
}

void TMaskedEdit::syncKeys() const
{
    // The read-only state belongs to QLineEdit and m_keys holds a copy, so this must run before
    // the m_keys handlers that test it. m_keys is mutable to allow that from const methods.
    m_keys.readOnly = isReadOnly();
}

MaskedMode TMaskedEdit::EditMode() const
{
    return m_keys.mode();
}

void TMaskedEdit::showValueText(const QString &text)
{
    setText(text);
    // A focused number field gets its whole text selected, so the next digit starts a new
    // number instead of landing in front of or behind the old one.
    if (hasFocus() && m_keys.mode() == MaskedMode::Numeric) selectAll();
    else setCursorPosition(0);
    update();
}

void TMaskedEdit::SetAsCurrency(Money value)
{
    // The kind has to be set before showValueText, which asks mode() whether to select the whole
    // text.
    m_keys.valueKind = MaskedValueKind::Currency;
    showValueText(FormatAmountByMask(m_keys.mask, value));
}

void TMaskedEdit::SetAsInteger(int value)
{
    m_keys.valueKind = MaskedValueKind::Integer;
    showValueText(FormatAmountByMask(m_keys.mask, Money::fromInt(value)));
}

void TMaskedEdit::SetAsString(const QString &value)
{
    m_keys.valueKind = MaskedValueKind::String;
    // The added blanks give every placeholder a character, so text and mask stay aligned index by
    // index: "12" in "99-99" becomes "12-  ", where the unpadded text would stop after the hyphen.
    if (m_keys.mask.isEmpty())
        showValueText(value);
    else
        showValueText(FormatTextByMask(value + QString(m_keys.mask.size(), u' '), m_keys.mask));
}

Money TMaskedEdit::GetAsCurrency() const
{
    return ParseAmountText(text());
}

int TMaskedEdit::GetAsInteger() const
{
    const int64_t whole = ParseAmountText(text()).wholePart();
    // Money can hold whole parts beyond the range of int; they are clamped to INT_MIN or INT_MAX
    // instead of wrapping.
    return int(qBound<int64_t>(int64_t(INT_MIN), whole, int64_t(INT_MAX)));
}

QString TMaskedEdit::GetAsString() const
{
    if (m_keys.mask.isEmpty()) return text();
    return TextAtPlaceholders(text(), m_keys.mask);
}

void TMaskedEdit::Loaded()
{
    m_hasMask = !m_keys.mask.isEmpty();
    if (OnCreate) OnCreate();
}

bool TMaskedEdit::shapesInput() const
{
    return m_keys.mode() != MaskedMode::Plain;
}

bool TMaskedEdit::shapeChar(EditState &st, QChar c)
{
    syncKeys();
    bool refused = false;
    // Worked out before keyPress, which may rewrite st; refuseKey needs the answer to choose
    // between the message and the beep.
    const int decimals = m_keys.decimalsOverflowed(st, c);
    const bool handled = m_keys.keyPress(st, c, OnKeyPress, &refused);
    if (refused) refuseKey(decimals);
    return handled;
}

bool TMaskedEdit::shapeDelete(EditState &st)
{
    syncKeys();
    if (m_keys.deleteKey(st)) return true;
    if (m_keys.mode() == MaskedMode::Numeric && st.selLength > 0) {
        // An integer field deletes plainly, but a cut selection must still leave a number.
        st.text.remove(st.selStart, st.selLength);
        // Cutting "23" out of "1.234" leaves "1.4", which reads as 14 and is shown as "14";
        // cutting everything leaves a zero.
        st.text = m_keys.reformat(st.text);
        st.selStart = qMin(st.selStart, int(st.text.size()));
        st.selLength = 0;
        return true;
    }
    return false;
}

bool TMaskedEdit::shapePaste(EditState &st, const QString &text)
{
    syncKeys();
    bool refused = false;
    const bool handled = m_keys.paste(st, text, &refused);
    if (refused) refusePaste(QStringLiteral("ebbe a mezőbe írható szám"), text);
    return handled;
}

void TMaskedEdit::refuseKey(int decimalsKept)
{
    if (decimalsKept < 0) {
        mv::interaction().beep();
        return;
    }
    // The value shown would be another one than typed (0,0001 shown as 0,00): said, naming the
    // field, so the later "cannot be 0" is not the first word about it.
    const QString caption = FieldCaption();
    const QString text = QStringLiteral("a beírt érték több tizedesjegyet tartalmaz, mint amennyit a mező tárol (%1); "
                                        "a további tizedesjegy nem került be.").arg(decimalsKept);
    mv::MessageRequest r;
    r.caption = QStringLiteral("Hibaüzenet");
    // The sentence starts in lower case because it normally follows the caption and a colon;
    // without a caption its first letter is replaced by a capital.
    r.text = caption.isEmpty() ? QStringLiteral("A") + text.mid(1) : caption + QStringLiteral(": ") + text;
    r.buttons = mv::BtnOk;
    r.icon = mv::MsgIcon::Error;
    mv::interaction().showMessage(r);
}

void TMaskedEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    if (OnKeyDown) {
        // The hook gets a copy of the key code. Setting it to 0 stops the key, and another value
        // affects the Delete and Minus tests below, but the typed character is still taken from
        // the event itself.
        OnKeyDown(key, e->modifiers());
        if (key == 0) { e->accept(); return; }
    }
    if (handleEditingShortcut(e)) return;
    syncKeys();
    if (key == Qt::Key_Delete) {
        EditState st = editState();
        if (m_keys.deleteKey(st)) {
            applyEditState(st);
            e->accept();
            return;
        }
    }
    if (key == Qt::Key_Minus && (e->modifiers() & Qt::KeypadModifier)) {
        EditState st = editState();
        if (m_keys.keypadMinus(st)) { e->accept(); return; }
        // The caret step must reach the control before editState() is read again below, where the
        // same event goes on as an ordinary '-'.
        applyEditState(st);
    }
    const QChar ch = TypedChar(e);
    if (!ch.isNull()) {
        const EditState before = editState();
        EditState st = before;
        QChar seen = ch;
        // keyPress takes its character by value, so the hook notes in `seen` what the form made of
        // it; the code after a false result depends on that.
        auto hook = [&](QChar &k) {
            if (OnKeyPress) OnKeyPress(k);
            seen = k;
        };
        bool refused = false;
        const int decimals = m_keys.decimalsOverflowed(st, ch);
        if (m_keys.keyPress(st, ch, hook, &refused)) {
            if (refused) refuseKey(decimals);
            if (!(st == before)) applyEditState(st);
            e->accept();
            return;
        }
        // Reached when keyPress declined the character, that is in plain mode or a read-only
        // field. A character changed to '\b' is sent on as a Backspace key without text.
        if (seen != ch) {
            // The form changed the character: the plain edit types the new one.
            QKeyEvent changed(e->type(), seen == u'\b' ? int(Qt::Key_Backspace) : e->key(),
                              e->modifiers(), seen == u'\b' ? QString() : QString(seen));
            TLineEditBase::keyPressEvent(&changed);
            return;
        }
    }
    TLineEditBase::keyPressEvent(e);
}

void TMaskedEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TLineEditBase::focusInEvent(e);
}

void TMaskedEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    TLineEditBase::focusOutEvent(e);
    update();
}
