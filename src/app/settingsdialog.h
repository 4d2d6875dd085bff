#pragma once
// Common frame of the settings dialogs: the content above, "Mentés  [PgDn]" (store the
// controls into the settings and close) and "Kilépés  [Esc]" (close, nothing stored) below,
// and Enter/Down/Up field navigation.
#include <QDialog>

class QPushButton;
class QVBoxLayout;
class TBiDirKeys;

class TSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsDialog(QWidget *parent = nullptr);

    // Copies the settings into the controls / the controls into the settings.
    virtual void LoadControls() = 0;
    virtual void StoreControls() = 0;
    // Whether the controls may be stored; a refusal has told the user why and focused the
    // field. Every change may be stored unless a dialog says otherwise.
    virtual bool MayStoreControls() { return true; }
    // Stores and closes with OK, when the controls may be stored.
    void AC_StoreExecute();

    QPushButton *BTN_Store = nullptr;
    QPushButton *BTN_Exit = nullptr;

protected:
    QVBoxLayout *contentLayout() const { return m_content; }
    // Call at the end of the derived constructor: field navigation, then LoadControls.
    void finishSetup();
    TBiDirKeys *navigation() const { return m_keys; }

private:
    QVBoxLayout *m_content;
    TBiDirKeys *m_keys;
};
