#pragma once
// The company list: switch the program to another company (Enter), create a new company from
// the template (F3), optionally taking master data over from the company checked in the list.
#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

class TFirmFM : public QDialog {
    Q_OBJECT
public:
    explicit TFirmFM(QWidget *parent = nullptr);

    // Refills the list; selects the company of `selectNumber`, or the open one when it is 0.
    void FillCompanyList(int selectNumber);
    void AC_SelectExecute();
    void AC_NewExecute();
    void AC_SelectAllExecute();

    // Result of the form after a switch.
    static constexpr int SwitchedResult = 6;

    QListWidget *FirmList = nullptr;
    QListWidget *ImportList = nullptr;
    QPushButton *BTN_Select = nullptr;
    QPushButton *BTN_New = nullptr;
    QPushButton *BTN_SelectAll = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onItemChanged(QListWidgetItem *item);
    int checkedCompany() const;
    bool m_filling = false;
};

// The launcher: shows the company list modally; true when the program switched company.
bool ShowCompanyList(QWidget *parent);
