#pragma once
// The environment settings: working rules, exchange folders of the sibling programs, partner
// matching, list dating, automatic backup, window behaviour, backup folders and login.
#include "app/settingsdialog.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class TDateEdit;
class TMaskedEdit;

class TEnvironmentSetupDlg : public TSettingsDialog {
    Q_OBJECT
public:
    explicit TEnvironmentSetupDlg(QWidget *parent = nullptr);

    void LoadControls() override;
    void StoreControls() override;
    // A typed list date must be a date; switching the login at start off takes full rights.
    bool MayStoreControls() override;

    QTabWidget *EnvironmentPages = nullptr;
    // Page "[F5]  Alap beállítások"
    QCheckBox *AutomaticNewEdit = nullptr;
    QCheckBox *PrecisionEdit = nullptr;
    TMaskedEdit *SorszamMinimumHosszView = nullptr;
    QCheckBox *PrnSetLocalSaveCheck = nullptr;
    QLineEdit *xmlDirPenztarEdit = nullptr;
    QLineEdit *xmlDirValcroftEdit = nullptr;
    QLineEdit *xmlDirTrennickEdit = nullptr;
    QLineEdit *xmlDirOtherEdit = nullptr;
    QCheckBox *ExternalPartnerStoreEdit = nullptr;
    QCheckBox *AutoBizszamEdit = nullptr;
    QButtonGroup *PartnerLevelGroup = nullptr;
    // Page "[F6] Kényelmi beállítások"
    QButtonGroup *DatumozoGroup = nullptr;
    TDateEdit *ListaDatumEdit = nullptr;
    QButtonGroup *AutoSaveGroup = nullptr;
    TMaskedEdit *ASGeneraciokEdit = nullptr;
    QCheckBox *WBehavior_AppMax = nullptr;
    QCheckBox *WBehavior_ChildMax = nullptr;
    QLineEdit *ElsoMentesPathView = nullptr;
    QLineEdit *MasodMentesPathView = nullptr;
    QComboBox *MentesTipusView = nullptr;
    QCheckBox *AuthenticationView = nullptr;

    // The folder choosers behind the "..." buttons.
    void DirSelector(QLineEdit *field);
    void MentesValaszto(QLineEdit *field);

private:
    void chooseFolder(QLineEdit *field, const QString &caption);
    QWidget *buildBasicPage();
    QWidget *buildComfortPage();
};

// The menu's launcher: shows the dialog modally and frees it.
void ShowEnvironmentSetup(QWidget *parent);
