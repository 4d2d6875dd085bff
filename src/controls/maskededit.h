#pragma once
// TMaskedEdit: the program's one-line edit for numbers (amounts, rates, percentages, years,
// counts) and short fixed-pattern codes (account numbers, VAT-type codes).
//
// The kind of the value last given through a setter picks the editing mode: SetAsCurrency or
// SetAsInteger with a pattern make a number field typed like a calculator (the pattern keeps the
// thousands separators and the decimal comma in place); SetAsString with a pattern makes a code
// field where each position takes only its kind of character; before any setter, or without a
// pattern, it is a plain edit. The value is always read back from the text.
#include "controls/lineeditbase.h"
#include "controls/maskedtext.h"

#include <functional>

class TMaskedEdit : public TLineEditBase {
    Q_OBJECT
public:
    explicit TMaskedEdit(QWidget *parent = nullptr);

    QString Mask() const { return m_keys.mask; }
    void SetMask(const QString &mask);
    bool HasMask() const { return m_hasMask; }

    bool NegativeEnable() const { return m_keys.negativeEnable; }
    void SetNegativeEnable(bool on) { m_keys.negativeEnable = on; }

    // How the text stands while the control has no focus (it is edited left-aligned).
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);

    void SetAsCurrency(Money value);
    void SetAsInteger(int value);
    void SetAsString(const QString &value);
    Money GetAsCurrency() const;
    int GetAsInteger() const;            // the whole part, cut toward zero
    QString GetAsString() const;         // the placeholder characters of a code field

    MaskedValueKind ValueKind() const { return m_keys.valueKind; }
    MaskedMode EditMode() const;

    // Call when the form has set the control up: fixes HasMask and raises OnCreate.
    void Loaded();

    // Form hooks. OnKeyDown sees every key first; setting it to 0 consumes it.
    // OnKeyPress sees each typed character (after a forbidden minus is dropped); it may change
    // it or set it to null to drop it.
    std::function<void(int &key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void(QChar &key)> OnKeyPress;
    std::function<void()> OnCreate;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

    bool shapesInput() const override;
    bool shapeChar(EditState &st, QChar c) override;
    bool shapeDelete(EditState &st) override;
    bool shapePaste(EditState &st, const QString &text) override;

private:
    void syncKeys() const;
    // A typed key the field refused: a beep, or, for a decimal behind the last one the field
    // keeps (`decimalsKept` >= 0), a message naming the field.
    void refuseKey(int decimalsKept);
    void showValueText(const QString &text);

    mutable MaskedEditKeys m_keys;
    bool m_hasMask = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

// The character a key event types ('\b' for Backspace), or a null character for keys that
// type nothing (navigation, shortcuts with Ctrl).
QChar TypedChar(const QKeyEvent *e);
