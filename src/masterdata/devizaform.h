#pragma once
// The currency register: the list of currencies (one line each, with the date of its newest
// rate), the rate history of one currency, the currency picker and the menu's launcher. The
// rate rows are edited in the exchange-rate dialog (controls/devizadlg.h); what decides lives
// in devizalogic.h.
#include "masterdata/devizalogic.h"
#include "masterdata/registerform.h"

#include <QDialog>

class QPushButton;
class TVariantGrid;

class TDevizaFM : public QDialog {
    Q_OBJECT
public:
    // positionCode: the line to open on (trimmed, upper-cased); the maintenance flag changes
    // nothing in this list.
    TDevizaFM(bool maintenance, const QString &positionCode, QWidget *parent = nullptr);

    // Refills the grid from the table, keeping the current line's index.
    void FillGrid();
    // The code of the current line; empty on an empty list.
    QString currentCode() const;
    int lineCount() const { return int(m_lines.size()); }

    void NewCurrency();   // F3
    void NewRate();       // F4
    void DeleteCurrency();// F8
    void Details();       // F10
    void Search();        // F12
    void Select();        // Enter

    TVariantGrid *DevizaGrid = nullptr;
    QPushButton *BTN_New = nullptr;
    QPushButton *BTN_NewRate = nullptr;
    QPushButton *BTN_Delete = nullptr;
    QPushButton *BTN_Details = nullptr;
    QPushButton *BTN_Search = nullptr;
    QPushButton *BTN_Select = nullptr;
    QPushButton *BTN_Exit = nullptr;

private:
    void showResult(const currencies::TCurrencyResult &r);
    int currentLine() const;
    void setCurrentLine(int line);

    QVector<currencies::TCurrencyLine> m_lines;
    QString m_searchText;
};

// The rate rows of one currency, newest last.
class TDevizaDetailFM : public TRegisterListForm {
    Q_OBJECT
public:
    TDevizaDetailFM(const QString &code, QWidget *parent = nullptr);

    void NewRecord() override;    // F3: a new rate of the currency
    void EditRecord() override;   // F4
    void DeleteRecord() override; // F8: the rate row; the last one takes the currency
    void ViewRecord() override;   // F10

protected:
    mvdata::Filter listFilter() const override;

private:
    QString m_code;
};

// The currency picker: the list opens on Code; OK gives the chosen line's code, cancel Code
// trimmed and upper-cased.
QString SelectCurrency(const QString &Code, QWidget *parent = nullptr);

// The menu's launcher: the list opened on "HUF" (or the given code).
void ShowCurrencies(QWidget *parent, const QString &code = QStringLiteral("HUF"));
