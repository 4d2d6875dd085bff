#pragma once
// The "Formátum" page of the filter dialogs whose lists the user lays out: the dialog's filter
// fields move onto the page "Paraméterek [F6]", the column designer fills the page
// "Formátum [F6]" and edits the engine's list format in place, and named layouts are saved in
// and loaded from Form<List>.ini of the "Parameterek" folder (the default one loaded on
// opening). A dialog may bring a page of its own between the two ("Egyebek [F6]" of the
// cost-bearer analytics). F6 switches the pages; on the format page F9 opens the layouts' menu
// and F2 the preview of the list with the dialog's current values, the dialog staying open.
#include "printing/listformat.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QTabWidget;
class QWidget;
class TListaKeszitoFrame;
class TParametersPopupMenuClass;
struct TListaData;

namespace reports {

class TListFilterDialog;

// The default column definition of a kind's list (definition lines, the orientation last);
// empty for a kind without a column designer here.
QStringList DefaultColumnDefinition(int kind);
// The list's word in its Form<List>.ini ("Partner", "EgyeztetBizonylatok"...); empty when none.
QString ColumnLayoutWord(int kind);

class TColumnDesignerPages {
public:
    // Builds the pages on a dialog whose layout is finished (its first item the filter body).
    // `format` is the engine's list format; `preview` runs the list from the current values.
    // `extraPage` (optional, titled `extraTitle`) goes between the filter and the format page.
    TColumnDesignerPages(QDialog *dialog, int kind, TListaFormatum *format, std::function<void()> preview,
                         QWidget *extraPage = nullptr, const QString &extraTitle = QString());
    // The same for a list whose layouts change with its list type: the layouts of
    // Form<`layoutWord`>.ini over `definition` (see SetLayouts).
    TColumnDesignerPages(QDialog *dialog, const QString &layoutWord, const QStringList &definition,
                         TListaFormatum *format, std::function<void()> preview, QWidget *extraPage = nullptr,
                         const QString &extraTitle = QString());
    ~TColumnDesignerPages();

    // The designer offers `definition` and saves its layouts in Form<`layoutWord`>.ini (the
    // previous file's menu given up); the default saved layout of that file is loaded, the
    // definition's own shown columns when it has none.
    void SetLayouts(const QString &layoutWord, const QStringList &definition);

    QTabWidget *Pages() const { return m_pages; }
    TListaKeszitoFrame *Frame() const { return m_frame; }
    TParametersPopupMenuClass *FormatMenu() const { return m_menu.get(); }
    // F6: the next page, cyclically.
    void SwitchPage();

private:
    void build(const QString &layoutWord, const QStringList &definition, TListaFormatum *format,
               std::function<void()> preview, QWidget *extraPage, const QString &extraTitle);
    void pageChanged();

    QDialog *m_dialog;
    QTabWidget *m_pages = nullptr;
    TListaKeszitoFrame *m_frame = nullptr;
    QWidget *m_formatPage = nullptr;
    std::unique_ptr<TParametersPopupMenuClass> m_menu;
    QList<QAction *> m_parameterKeys;   // the dialog's own F9 key, for its first page only
};

// The format page on a kind's filter dialog when its list is laid out by the user (null
// otherwise): the layout goes into `data`'s list format, and the preview runs the list with the
// dialog's current values.
std::unique_ptr<TColumnDesignerPages> AttachColumnDesigner(int kind, TListFilterDialog &dialog, TListaData &data);

} // namespace reports
