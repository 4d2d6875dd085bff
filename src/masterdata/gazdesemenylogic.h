#pragma once
#include "data/storage/dataset.h"
// What decides in the economic-event register, without widgets: the dialog's checks, the
// template lines made of the line grid's rows, the code typed into the list to find an event,
// and the stores and delete of templates with their change notes ("GAZDES NEW {code} <user>"),
// each one transaction sent after its commit.
#include "data/records/masterrecords.h"
#include "data/templates.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace events {

enum TEventField { CodeField = 0, NameField = 1 };

inline constexpr int CodeWidth = 8;
inline constexpr int NameWidth = 50;
// The longest code the list's typing finds.
inline constexpr int FindLength = 6;

// The store checks of the dialog: an empty code 2702, an empty name 2703; message 0 when both
// are given, with the field to focus.
struct TEventCheck {
    int message = 0;
    TEventField field = CodeField;
};
TEventCheck CheckEventHeader(const TGKodFejRecord &header);

// The template lines of the grid's rows (each: debit, credit, text, cost bearer): every cell
// trimmed and cut to 8, 8, 50 and 20 characters; a row without debit, credit and text is left
// out (a cost bearer alone makes no line).
QVector<TGKodPosting> LinesOfRows(const QVector<QStringList> &rows);
// Header and lines into the buffer (cleared first).
void FillBuffer(TGKodBuffer &buffer, const TGKodFejRecord &header, const QVector<TGKodPosting> &lines);

// The list's find buffer after a typed key: Backspace (key '\b') removes the last character,
// any other key is appended (at most FindLength characters); when no event has the new code
// (`exists`), the appended character is dropped again.
QString TypeFindKey(const QString &buffer, QChar key, const std::function<bool(const QString &code)> &exists);

// How a store or delete ended: message 0 when done; otherwise the catalogue message and its
// detail, or (number 0) a text to show.
struct TEventResult {
    int message = 0;
    QString detail;
    QString text;
    bool ok() const { return message == 0 && text.isEmpty(); }
};

// Each store and delete below first asks the rights table for its change of the templates (a
// copy, verb KLON, asks for a copied row): 9905 with the level's detail, nothing read or written.
// Stores the buffer as a new template (verb NEW, or KLON for a clone): 2704 when the code is
// taken. The buffer's tables are the data module's header and line tables.
TEventResult StoreNewEvent(TGKodBuffer &buffer, const QString &verb = QStringLiteral("NEW"));
// Stores the edited template over the stored one of its code, with EREDETI cleared.
TEventResult StoreEditedEvent(TGKodBuffer &buffer);
// The template of the code as stored now (its header row, then its line rows); empty when no
// template has the code. What its delete is asked on.
QList<mvdata::RowState> EventState(const QString &code);
// Deletes the template of the code with its lines; refused while events below it use it. It
// goes only while it stands as `seen` (EventState when the user was asked), compared under the
// write lock: a template deleted, changed or made anew meanwhile on another desk is left (9005
// naming the code and what the other desk did).
TEventResult DeleteEvent(TGKodBuffer &buffer, const QString &code, const QList<mvdata::RowState> &seen);

} // namespace events
