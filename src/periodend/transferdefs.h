#pragma once
// Transfer definitions: a code (up to 6 digits) and a text with lines naming which account's
// balance goes where (stored in AKodFejek / AKodSorok through TAKodBuffer). This file holds the
// rules a definition must meet before it is stored; the register form only shows them.
#include "data/records/masterrecords.h"
#include "data/templates.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace periodend {

// The columns of a definition line, in the editor's order.
enum class TTransferColumn { Mit = 0, Mire, Via, Text, Rounding, Gain, Loss };

struct TTransferDefinitionCheck {
    int Row = -1;              // the line refused (0-based), -1 for the whole definition
    TTransferColumn Column = TTransferColumn::Mit;
    QString Text;              // shown after message 2906
    bool ok() const { return Text.isEmpty(); }
};

// Which accounts exist (in the chart of any year) and which are nodes.
struct TDefinitionChart {
    std::function<bool(const QString &)> exists;
    std::function<bool(const QString &)> isNode;
};
// The chart of every year of the open company.
TDefinitionChart DefinitionChartOfAllYears();

// Drops trailing lines whose Mit and Mire are both empty while more than one line is left.
void DropTrailingEmptyLines(QVector<TAKodSorRecord> &lines);
// The rules of a storable definition, line by line, the first failure reported.
TTransferDefinitionCheck CheckTransferDefinitionLines(const QVector<TAKodSorRecord> &lines, const TDefinitionChart &chart);
// Every shorter code of `code` (it minus its last character, again and again) is a stored
// definition; true for a one-character code.
bool ParentCodesExist(const QString &code, const std::function<bool(const QString &)> &codeExists);
// A stored definition of the code exists.
bool TransferCodeExists(const QString &code);
// A definition code: digits only, at most 6.
bool IsTransferCode(const QString &code);

// A definition as the user is shown it when asked (the buffer just loaded): its text and its
// lines, one text each. Empty for no definition.
QStringList TransferDefinitionState(const TAKodBuffer &buffer);
// The same of the definition stored under the code now; empty when there is none.
QStringList StoredTransferDefinition(const QString &code);

// Stores the buffer's definition (verb "NEW", "EDIT" or "KLON") or deletes the definition of a
// code, in one write whose note "ATVEZ <verb> {code} <user>" goes out after the commit. False
// when the write was refused (the buffer has shown why), or refused before anything was written:
// the company is open read-only or the user's level does not reach the change (shown).
// Two desks: the stored definition is read again inside the write. A new one (or a clone) is
// stored only under a code still free (2904 otherwise, naming the code); a change or a deletion
// with `seen` (TransferDefinitionState of what the user was asked on) only while the definition
// stands as seen (9005 otherwise, naming the code and whether it was changed or deleted). Then
// nothing is written.
bool StoreTransferDefinition(TAKodBuffer &buffer, const QString &verb, const std::optional<QStringList> &seen = std::nullopt);
bool DeleteTransferDefinition(TAKodBuffer &buffer, const QString &code, const std::optional<QStringList> &seen = std::nullopt);

} // namespace periodend
