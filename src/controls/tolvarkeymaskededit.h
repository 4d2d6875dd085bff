#pragma once
// TTolvarKeyMaskedEdit: the one-line edit for short numeric codes (account numbers, months,
// VAT-type and payment-method codes). Typed characters pass a key filter (by default only
// digits, the full stop and Backspace); operational modes add select-all or jump-to-end on the
// first click, emptying with Delete or Backspace, and Up/Down navigation. Pasted text is not
// filtered; callers that read a number from the text treat a non-numeric text as not given.
#include "controls/tolvarkeys.h"

#include <QLineEdit>
#include <functional>

class TTolvarKeyMaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTolvarKeyMaskedEdit(QWidget *parent = nullptr);

    TTolvarKeyMaskedEditOperationalModes OperationalModes() const { return m_modes; }
    void SetOperationalModes(TTolvarKeyMaskedEditOperationalModes modes) { m_modes = modes; }
    int DefaultInteger() const { return m_defaultInteger; }
    void SetDefaultInteger(int value) { m_defaultInteger = value; }

    // Replaces the default key filter when set: it may change the character or null it.
    std::function<void(TTolvarKeyMaskedEdit *sender, QChar &key, Qt::KeyboardModifiers shift)> OnKeyFilter;
    std::function<void(TTolvarKeyMaskedEdit *sender)> OnMouseEnter;
    std::function<void(TTolvarKeyMaskedEdit *sender)> OnMouseLeave;

    // The default filter; a descendant may override it.
    virtual void KeyFilter(QChar &key, Qt::KeyboardModifiers shift);
    virtual void EmptyText();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    TTolvarKeyMaskedEditOperationalModes m_modes;
    int m_defaultInteger = -1;
    bool m_firstClickDone = false;
};
