#pragma once
// The program's message box: text, one icon and the buttons of the request, with the keyboard
// rules of MessageBoxModel. The GUI interaction runs it modally; tests show() it and drive it
// with keys.
#include "shell/messageboxmodel.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

class TUserMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit TUserMessageBox(const mv::MessageRequest &request, QWidget *parent = nullptr, bool pageDownAnswersYes = false);

    const mv::MessageBoxModel &model() const { return m_model; }
    QLabel *messageText() const { return m_text; }
    const QList<QPushButton *> &buttons() const { return m_buttons; }
    mv::MsgIcon iconKind() const { return m_model.request().icon; }

    void reject() override; // closing from the title bar

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool handleKey(QKeyEvent *event, bool apply);
    // Draws the button Enter presses now as the default one.
    void markEnterButton();
    int focusedButton() const;

    mv::MessageBoxModel m_model;
    QLabel *m_text = nullptr;
    QLabel *m_icon = nullptr;
    QList<QPushButton *> m_buttons;
};
