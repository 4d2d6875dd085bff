#pragma once
// TVariantEdit: a one-line edit that holds a typed value (integer, floating-point number, text,
// date or Boolean) and converts between the value and the typed text. The text reaches the
// value when the control is left and whenever a getter reads it; a text that does not convert
// raises OnConversionError and the previous value shows again.
#include "controls/lineeditbase.h"
#include "controls/varianttext.h"

#include <functional>

class TVariantEdit : public TLineEditBase {
    Q_OBJECT
public:
    explicit TVariantEdit(QWidget *parent = nullptr);

    void SetAsInteger(int value);
    void SetAsFloat(double value);
    void SetAsDateTime(const QDate &value);
    void SetAsBoolean(bool value);
    void SetAsString(const QString &value);
    // Each getter first takes the typed text into the value.
    int GetAsInteger();
    bool GetAsBoolean();

    QVariant Value() const { return m_value; }
    TVariantType ValueType() const { return m_type; }

    TVariantType InitialType() const { return m_initialType; }
    // A new kind starts with its start value (0, 0.0, today, false, empty text).
    void SetInitialType(TVariantType type);
    // Texts of False (0) and True (1).
    void SetBooleanText(int index, const QString &text);
    QString BooleanText(int index) const { return m_booleanTexts[index ? 1 : 0]; }

    bool ThousandSeparator() const { return m_thousandSeparator; }
    void SetThousandSeparator(bool on) { m_thousandSeparator = on; update(); }
    // With AutoAlign the alignment follows the kind: numbers right, Booleans centred, else left.
    bool AutoAlign() const { return m_autoAlign; }
    void SetAutoAlign(bool on);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment) { m_alignment = alignment & Qt::AlignHorizontal_Mask; update(); }

    enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase c);
    // At most 255 characters; 0 means the whole 255.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);

    // Empties the value and the text.
    void Clear();
    // Loaded from a form: starts with the value of InitialType.
    void Loaded();

    // The text shown while the control is not focused (numbers grouped by thousands when asked).
    QString DisplayText() const;

    std::function<void(TVariantEdit *sender, QVariant &value)> OnChange;
    std::function<void()> OnConversionError;
    // Part of the published interface; the control itself never raises it.
    std::function<void(TVariantEdit *sender, bool &isValid)> OnIsValid;

    // Takes the typed text into the value (the exit step).
    void TextToValue();
    bool CommitTyped() override
    {
        if (isModified()) TextToValue();
        return true;
    }

protected:
    void entryHandling(QFocusEvent *e) override;
    bool exitHandling(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void setValue(const QVariant &value, TVariantType type);
    void valueToText();
    void textChangedHandler();

    QVariant m_value = QString();
    TVariantType m_type = vtString;
    TVariantType m_initialType = vtString;
    QString m_booleanTexts[2] = {QStringLiteral("False"), QStringLiteral("True")};
    bool m_thousandSeparator = false;
    bool m_autoAlign = true;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    TEditCharCase m_charCase = ecNormal;
    int m_maxLength = 0;
    bool m_inChange = false;
};

// Paints an edit's frame and a text of our own choosing with the given alignment; the
// program's edits use it while they are not focused.
void PaintEditText(QLineEdit *edit, const QString &text, Qt::Alignment alignment);
