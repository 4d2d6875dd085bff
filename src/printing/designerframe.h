#pragma once
// The "Formátum" page of the report filter dialogs: the user chooses which columns a list
// prints, in which order, with which caption, width, alignment and row, and whether the list
// is landscape; layouts are saved and loaded by name through the format menu. The decisions
// are TListDesign's; this frame holds the interaction. Every edit acts on the engine's list
// format in place.
#include "printing/listdesign.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class TParametersPopupMenuClass;

// "Mező megjelenése": one column's caption, width, row and alignment.
class TMezoFormatumFM : public QDialog {
public:
    explicit TMezoFormatumFM(const TListaOszlop &Column, QWidget *parent = nullptr);
    QString Caption() const;
    int Width() const;
    int Line() const;
    quint8 Align() const;

    QLineEdit *CaptionEdit() const { return m_caption; }
    QLineEdit *WidthEdit() const { return m_width; }
    QLineEdit *LineEdit() const { return m_line; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QLineEdit *m_caption;
    QLineEdit *m_width;
    QLineEdit *m_line;
    QRadioButton *m_left;
    QRadioButton *m_center;
    QRadioButton *m_right;
};

class TListaKeszitoFrame : public QWidget {
public:
    explicit TListaKeszitoFrame(QWidget *parent = nullptr);

    // The format menu of the dialog's Form<List>.ini: this frame writes and reads its layouts.
    void SetParameterMenu(TParametersPopupMenuClass *Menu);
    TParametersPopupMenuClass *FormatMenu() const { return m_menu; }
    // The engine's list format, edited in place.
    void SetListFormat(TListaFormatum *Format);
    // Rebuilds from definition lines, then loads the format menu's default layout.
    void LoadDefinition(const QStringList &Lines);

    bool HasVisibleFields() const { return m_design.HasVisibleFields(); }
    int FieldNoByName(const QString &FieldName) const { return m_design.FieldNoByName(FieldName); }
    bool ShowField(const QString &FieldName);
    bool HideField(const QString &FieldName);
    int FieldWidth(const QString &FieldName) const { return m_design.FieldWidth(FieldName); }
    void SetFieldWidth(const QString &FieldName, int Width);
    int VisibleFieldIndex(const QString &FieldName) const { return m_design.VisibleFieldIndex(FieldName); }
    void SwapFieldPosition(const QString &FieldName, int Position);
    void RefreshView();

    const TListDesign &Design() const { return m_design; }
    // The design itself, for a caller that changes several columns at once (RefreshView after).
    TListDesign &Design() { return m_design; }
    QListWidget *HiddenList() const { return m_hiddenList; }
    QTreeWidget *VisibleView() const { return m_view; }
    QPushButton *AddFieldButton() const { return m_add; }
    QPushButton *RemoveFieldButton() const { return m_remove; }
    QPushButton *FieldUpButton() const { return m_up; }
    QPushButton *FieldDownButton() const { return m_down; }
    QPushButton *FieldModifyButton() const { return m_modify; }
    QCheckBox *LaphelyzetCB() const { return m_landscape; }
    QLabel *SzelessegekLabel() const { return m_widths; }
    QToolButton *PreviewButton() const { return m_preview; }

    // Fired by "Nyomtatási előkép [F2]".
    std::function<void()> OnPreview;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // Drags between the two lists: a hidden column dropped on the view is shown, a shown one
    // dropped on the hidden list is hidden.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addField();
    void removeField();
    void moveField(bool up);
    void modifyField();
    void selectRows(int hidden, int visible);
    void showFormatMenu();

    TListDesign m_design;
    TParametersPopupMenuClass *m_menu = nullptr;
    QListWidget *m_hiddenList;
    QTreeWidget *m_view;
    QPushButton *m_add;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
    QPushButton *m_modify;
    QCheckBox *m_landscape;
    QToolButton *m_formats;
    QToolButton *m_preview;
    QLabel *m_widths;
};
