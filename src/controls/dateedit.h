#pragma once
// TDateEdit: the program's date field. It shows year, month and day in that order with a
// separator ("2004.05.06"), typed from the year down over a fixed pattern. 1980-01-01 and
// earlier stand for "no date" and show the empty pattern (0000.00.00); entering such a field
// offers January 1 of DefaultYear. A typed date reaches the value only when the field is left
// (or CommitEdit is called): an impossible date is reported and the focus stays; a date outside
// MinDate..MaxDate is moved to the nearer bound.
#include "controls/datetext.h"
#include "controls/lineeditbase.h"
#include "shell/ui/fieldnavigation.h"

#include <functional>

class TDateEdit : public TLineEditBase, public TodayField, public OwnCaretField {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget *parent = nullptr);

    // Keypad '*' of a form that asks for it: today, unless the field is read-only.
    bool SetToday() override;
    // A form's focus helper: the default part selected, never the whole text, so the month and
    // day can be typed at once.
    void PlaceEntryCaret() override { selectDefaultPart(); }

    QDate AsDate() const { return m_logic.AsDate(); }
    void SetAsDate(const QDate &value);
    QDate MinDate() const { return m_logic.MinDate(); }
    void SetMinDate(const QDate &value);
    QDate MaxDate() const { return m_logic.MaxDate(); }
    void SetMaxDate(const QDate &value);
    int DefaultYear() const { return m_logic.DefaultYear(); }
    void SetDefaultYear(int year) { m_logic.SetDefaultYear(year); }
    TdeDefaultPos DefaultPos() const { return m_logic.defaultPos; }
    void SetDefaultPos(TdeDefaultPos pos);
    QChar Separator() const { return m_logic.separator; }
    void SetSeparator(QChar separator);

    QString DateErrorMessage;
    QString DateErrorTitle;
    // Raised after a value was moved into MinDate..MaxDate.
    std::function<void()> OnDateOutOfBounds;
    // Raised instead of the error box when a typed date is impossible.
    std::function<void()> OnDateInvalid;

    // Rewrites the text from the stored value.
    void UpdateDateText();
    // Takes a typed (modified) text into the value now. False when it is not a date: the error
    // is reported, the focus and the caret go to the part that failed, the value stays.
    // A form that stores on a key or button calls it first.
    bool CommitEdit();
    bool CommitTyped() override { return CommitEdit(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void entryHandling(QFocusEvent *e) override;
    bool exitHandling(QFocusEvent *e) override;

    bool shapesInput() const override { return true; }
    bool shapeChar(EditState &st, QChar c) override;
    bool shapeDelete(EditState &st) override;
    bool shapePaste(EditState &st, const QString &text) override;

private:
    bool validateTyped(int *pos);
    void reportInvalid();
    void selectDefaultPart();
    void boundsMoved(bool moved);

    DateEditLogic m_logic;
};
