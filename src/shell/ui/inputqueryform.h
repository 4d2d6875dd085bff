#pragma once
// The one-line input dialog: a prompt, an edit with the value, "OK" and "Mégsem". Enter in the
// edit confirms, Esc cancels. In integer mode the edit takes only digits and "-".
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TInputQueryForm : public QDialog {
    Q_OBJECT
public:
    TInputQueryForm(const QString &caption, const QString &prompt, const QString &value,
                    bool integerMode, QWidget *parent = nullptr);

    QString value() const;
    bool integerMode() const { return m_integerMode; }
    QLabel *MessageView = nullptr;
    QLineEdit *StringView = nullptr;
    QPushButton *BTN_OK = nullptr;
    QPushButton *BTN_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_integerMode;
};
