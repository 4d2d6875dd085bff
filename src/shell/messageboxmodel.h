#pragma once
// What a message box shows and what each key does in it, free of widgets: the message box
// dialog asks this class and tests drive it directly.
//
// A catalogue message (request number not 0) has at most two buttons: the yes button
// ("&Igen", or the "OK" of an information message) and the cancel button ("&Nem", or the "OK"
// of an error message). The cancel button has the focus; Enter and Esc press it, PgDn presses
// the yes button (the cancel button when there is none). So Enter and Esc answer No and PgDn
// answers Yes.
//
// A plain message (number 0) shows the buttons of its flags in the usual order ("OK",
// "&Igen", "&Nem", ..., "Mégse"); the request's default button has the focus and Enter presses
// the focused button; Esc closes with Cancel, except in a box of only "&Igen" and "&Nem".
//
// A program may let PgDn answer Yes in its plain questions as well (pageDownAnswersYes), so that
// PgDn confirms in every question it asks.
//
// The button Enter presses is drawn as the default button.
//
// In both: Space presses the focused button, the arrow keys move the focus between the buttons,
// and the underlined letter of a button (with or without Alt) presses it.
#include "platform/interaction.h"

#include <QList>
#include <QString>
#include <Qt>

namespace mv {

class MessageBoxModel {
public:
    struct Button {
        QString caption; // with "&" before the hotkey letter
        int result;      // the seam's result (mrYes, mrNo, mrOk, mrCancel, ...)
    };

    struct KeyAction {
        enum Kind { None, Press, Focus, Close };
        Kind kind = None;
        int button = -1;       // Press, Focus: index into buttons()
        int result = mrNone;   // Press, Close: the box's result
    };

    explicit MessageBoxModel(const MessageRequest &request, bool pageDownAnswersYes = false);

    const MessageRequest &request() const { return m_request; }
    bool isCatalogueMessage() const { return m_request.number != 0; }
    // Left to right.
    const QList<Button> &buttons() const { return m_buttons; }
    // The button that has the focus when the box opens.
    int initialFocus() const { return m_initialFocus; }
    // The button Enter presses while button `focused` has the focus (-1: none).
    int enterButton(int focused) const;
    // What `key` (Qt::Key) with `modifiers` and the typed `text` does while button `focused` has
    // the focus (-1: none).
    KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, const QString &text,
                        int focused) const;
    // The result when the box is closed from its title bar.
    int closeResult() const { return mrCancel; }

    // The letter after "&" in a caption, upper-cased; a null character when there is none.
    static QChar hotkey(const QString &caption);

private:
    KeyAction press(int index) const;
    int indexOfResult(int result) const;

    MessageRequest m_request;
    QList<Button> m_buttons;
    int m_yes = -1;    // catalogue messages: the yes button
    int m_cancel = -1; // catalogue messages: the cancel button (Enter, Esc)
    int m_initialFocus = -1;
    bool m_pageDownAnswersYes = false;
};

} // namespace mv
