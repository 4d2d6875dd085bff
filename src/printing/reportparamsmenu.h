#pragma once
// Saved report parameters behind a popup menu: one item per saved group (the default one
// bold), and, while fewer than 20 groups exist, a separator and the save item. The save item
// opens a small dialog asking the new group's name; a group's item opens a dialog to load,
// modify or delete it. What the dialogs run is TParametersGroupMenu's.
#include "printing/reportparams.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QWidget;

// "<GroupWord> mentése": the name of a new group and the default check box.
class TParametersSaveDialog : public QDialog {
public:
    TParametersSaveDialog(const QString &GroupWord, bool NoDefault, QWidget *parent = nullptr);
    QString Name() const;
    bool AsDefault() const;
    QLineEdit *NameEdit() const { return m_name; }
    QCheckBox *DefaultCheck() const { return m_default; }

    // OK: a name the file cannot hold is refused with the reason, and the dialog stays open.
    void accept() override;

private:
    QLineEdit *m_name;
    QCheckBox *m_default;
};

// A group's dialog: load, modify or delete, and the default check box.
class TParametersGroupDialog : public QDialog {
public:
    TParametersGroupDialog(const QString &GroupWord, bool IsDefault, bool NoDefault, bool ModifyOnly,
                           QWidget *parent = nullptr);
    TParametersGroupMenu::GroupAction Action() const;
    bool AsDefault() const;
    QRadioButton *LoadButton() const { return m_load; }
    QRadioButton *ModifyButton() const { return m_modify; }
    QRadioButton *DeleteButton() const { return m_delete; }
    QCheckBox *DefaultCheck() const { return m_default; }

private:
    QRadioButton *m_load;
    QRadioButton *m_modify;
    QRadioButton *m_delete;
    QCheckBox *m_default;
};

class TParametersPopupMenuClass : public TParametersGroupMenu {
public:
    TParametersPopupMenuClass(const QString &FileName, const QString &SaveCaption = QString());
    ~TParametersPopupMenuClass() override;

    void RefreshGroups() override;
    // Clears Saved and shows the menu below Control's middle (or at X, Y without a control).
    void Popup(int X, int Y, QWidget *Control);
    QMenu *Menu() const { return m_menu; }

    // What an item does (the menu's actions call these): the save dialog, or a group's dialog.
    void RunSaveDialog(QWidget *parent);
    void RunGroupDialog(const QString &Caption, QWidget *parent);

private:
    void reportWriteFailure();
    QMenu *m_menu = nullptr;
};
