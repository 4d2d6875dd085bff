#pragma once
// Statement definitions: a statutory statement form (balance sheet, profit and loss, ...) is
// not programmed row by row but described by an INI text file in the list folder. Its section
// [ALAPADATOK] names the form; every section whose name begins with "SOR" and whose NYKOD is
// the form's code is one row, with captions in up to three languages and either a formula
// over ledger accounts and other rows (a computed row) or nothing (an input row whose amount
// is typed when the statement is made).
//
// This file reads and writes such files and lists their rows; the formulas are parsed and
// evaluated in statementformula.h. Nothing here uses widgets.
#include "platform/money.h"

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace periodend {

// The languages a form has captions in (flags of TBevallasDefinicio::Nyelvek). Language
// number n (1-3) is the caption FELIRATn.
enum TBevallasNyelv : uint8_t {
    NyelvMagyar = 2,
    NyelvAngol = 4,
    NyelvNemet = 8,
};

// Row kinds (TBevallasDefinicioSor::TIPUS); any other value is a row neither parsed nor
// computed, whose value stays 0.
constexpr uint8_t SorTipusSzamitott = 0;
constexpr uint8_t SorTipusBeviteli = 1;

// Row flags (bits of TBevallasDefinicioSor::JELLEMZOK).
constexpr uint8_t JellemzoFelkover = 1;        // captions in bold in the input panel
constexpr uint8_t JellemzoIdegenFelirat = 2;   // English and German captions editable

struct TBevallasDefinicioSor {
    int KOD = 0;
    QString AZONOSITO;       // 10, the row's identifier as printed on the form
    QString FELIRAT1;        // 200, Hungarian caption
    QString FELIRAT2;        // 200, English caption
    QString FELIRAT3;        // 200, German caption
    QString DEFINICIO;       // 255, the row formula
    QString FELTETEL;        // 255, the row condition (see statementformula.h)
    int TIPUS = SorTipusSzamitott;   // one byte
    int JELLEMZOK = 0;               // eight flags, one byte

    // Values of one statement computation.
    Money Beirt;             // the amount typed for an input row
    Money Szamitott;         // the row's value
    Money Ezres;             // the value in thousands (exact to four decimals of a thousand)
    bool Feltetel = true;    // the condition held; handed to the statement list as column FELTETEL
    bool NullavalOsztas = false;  // the formula divided by zero somewhere (that step was left out)

    // The line of the file the row's section begins on (0 for a row not read from a file),
    // so a fault in its formula can be shown where it stands.
    int FajlSor = 0;

    // The caption in language 1-3 (Hungarian for any other number).
    QString Felirat(int Language) const;
};
using TBevallasDefinicioSorok = std::vector<TBevallasDefinicioSor>;

struct TBevallasDefinicio {
    int KOD = 0;
    QString AZONOSITO;           // 50
    int EV = 0;
    int VERZIO = 0;
    QString FOCIM;               // 200, the name the form is offered under
    QString FOCIM2;              // 200
    QString FOCIM3;              // 200
    QString NYOMTATVANYID;       // 30, the tax authority's form identifier
    QString NYOMTATVANYSUBID;    // 30
    uint8_t Nyelvek = 0;         // TBevallasNyelv flags
    TBevallasDefinicioSorok Sorok;
};

// Why a definition file was not read: the message, and the line of the file it concerns
// (0 when it concerns the whole file).
struct TDefinitionFileError {
    int Line = 0;
    QString Message;
};

// Reads the file into the definition (rows emptied first). True when at least one row of the
// form was read. A missing or unreadable file, a line that is neither a section header, a
// key=value pair, a comment nor blank (the line is named), a file without a row of the form,
// and a file that cannot be read whole (a NUL byte, a damaged or cut UTF-8 character, a last
// line without its end, a row with neither DEFINICIO nor TIPUS) give false and `Error`, which names
// the file and the line; nothing of such a file is read.
bool LoadDefinitionFile(const QString &FileName, TBevallasDefinicio &Definition,
                        TDefinitionFileError *Error = nullptr);
// The same from text already in memory (UTF-8 or Windows-1250 bytes, detected).
bool LoadDefinitionData(const QByteArray &Data, TBevallasDefinicio &Definition,
                        TDefinitionFileError *Error = nullptr);

// Writes the definition into the file, atomically. Comments, unknown keys and the rows of
// other forms in an existing file are kept; the form's own rows are replaced by `Sorok`.
// False, with `ErrorText`, when the file cannot be read or written (the old file then stays).
bool SaveDefinitionFile(const QString &FileName, const TBevallasDefinicio &Definition,
                        QString *ErrorText = nullptr);

// Index of the first row with the code, -1 when there is none.
int FindDefinitionRow(const TBevallasDefinicioSorok &Rows, int Code);

// The same lookup for many codes: the rows' positions by code, built once (the first row of a
// code wins), so resolving every reference of a long definition stays linear.
class TDefinitionRowIndex {
public:
    explicit TDefinitionRowIndex(const TBevallasDefinicioSorok &Rows);
    int find(int Code) const { return m_positions.value(Code, -1); }

private:
    QHash<int, int> m_positions;
};

// One line per row for a picker: "code.\t" when WithCode, the identifier with a "." (unless it
// ends in one) and "\t" when WithIdentifier (just "\t" for an empty one), then the caption in
// Language. `Codes`, when given, receives the row codes in the same order.
void ListRowsForPicker(const TBevallasDefinicioSorok &Rows, QStringList &Lines, QList<int> *Codes,
                       int Language, bool WithCode, bool WithIdentifier);
// The row codes and their captions in Language.
void ListRowCaptions(const TBevallasDefinicioSorok &Rows, QList<int> &Codes, QStringList &Captions,
                     int Language);

}  // namespace periodend
