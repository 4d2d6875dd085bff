#pragma once
// What the list designer decides, without widgets: the column definition of a list (lines of
// quoted keys), which columns are shown in which order with which caption, width, alignment and
// row, the orientation, and saving and loading named layouts in a Form<List>.ini group.
// All edits act directly on the list format it is given (the report engine's).
//
// Definition lines, one per column, keys in this order, values between double quotes (a quote
// inside written twice):
//   FIELDNO="1" FIELD="BIZONYSZAM" CAPTION="Bizonylatszám" WIDTH="28" ALIGN="0" LINE="1" VISIBLE="1"
// FIELD may be "table.field". A line beginning with LAPHELYZET gives the orientation.
#include "printing/listformat.h"

#include <QList>
#include <QString>
#include <QStringList>

class TParametersINIClass;

// A list of lines a form carries (column definitions, templates, common texts).
class TListContainer {
public:
    QStringList Lines;
};

class TListDesign {
public:
    static constexpr int MinWidth = 5;
    static constexpr int MaxWidth = 200;
    static constexpr int MinLine = 1;
    static constexpr int MaxLine = 5;

    TListDesign() = default;
    TListDesign(const TListDesign &) = delete;
    TListDesign &operator=(const TListDesign &) = delete;

    // The format edited in place; null: an own one.
    void SetListFormat(TListaFormatum *Format);
    TListaFormatum &ListFormat() { return m_format ? *m_format : m_ownFormat; }
    const TListaFormatum &ListFormat() const { return m_format ? *m_format : m_ownFormat; }

    // One definition line read as a column (unknown or missing keys give the defaults).
    static TListaOszlop ParseColumn(const QString &Line, bool *Visible);
    // Rebuilds the definition, the visible columns and the hidden list; the header gap is 30.
    void LoadDefinition(const QStringList &Lines);

    const QList<TListaOszlop> &Definition() const { return m_definition; }
    // Definition positions of the visible columns (in print order) and of the hidden ones.
    const QList<int> &VisibleFields() const { return m_visible; }
    const QList<int> &HiddenFields() const { return m_hidden; }
    bool HasVisibleFields() const { return !m_visible.isEmpty(); }

    int FieldNoByName(const QString &FieldName) const;
    int FieldWidth(const QString &FieldName) const;
    void SetFieldWidth(const QString &FieldName, int Width);
    int VisibleFieldIndex(const QString &FieldName) const;
    void SwapFieldPosition(const QString &FieldName, int Position);
    bool ShowField(const QString &FieldName);
    bool HideField(const QString &FieldName);

    // Hidden entry Index becomes the last visible column; the hidden list's selection that
    // follows (the same position, or the one before when the last was taken), -1 when empty.
    int AddField(int HiddenIndex);
    // Visible column Index goes back to the end of the hidden list; the visible selection that
    // follows.
    int RemoveField(int VisibleIndex);
    // The column changes places with its neighbour; its new position (unchanged at the ends).
    int MoveUp(int VisibleIndex);
    int MoveDown(int VisibleIndex);
    // Stores the edited values into visible column Index: the caption trimmed (empty: the
    // definition's), the width within 5..200, the line within 1..5.
    void ModifyField(int VisibleIndex, const QString &Caption, int Width, int Line, quint8 Align);
    void SetOrientation(int Orientation) { ListFormat().Orientation = Orientation; }

    // Writes the layout into the current group of Params (its section erased first).
    void WriteFormat(TParametersINIClass &Params) const;
    // Reads the layout of the current group of Params.
    void ReadFormat(const TParametersINIClass &Params);

    // The widest row: per line 1..9 the widths of its columns with 3 mm between neighbours.
    int WidestRowWidth() const;
    // "73mm. / 210mm." (297 in landscape).
    QString WidthLabel() const;
    static QString AlignText(quint8 Align);

private:
    TListaFormatum *m_format = nullptr;
    TListaFormatum m_ownFormat;
    QList<TListaOszlop> m_definition;
    QList<int> m_visible;
    QList<int> m_hidden;
};
