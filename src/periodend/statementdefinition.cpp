#include "periodend/statementdefinition.h"
#include "platform/userfile.h"

#include "platform/codepage.h"
#include "platform/utf8walk.h"
#include "platform/textcut.h"
#include "shell/inirecord.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace periodend {

namespace {

const QString BaseSection = QStringLiteral("ALAPADATOK");

void setError(TDefinitionFileError *Error, int Line, const QString &Message)
{
    if (!Error) return;
    Error->Line = Line;
    Error->Message = Message;
}

bool isRowSection(const QString &Name)
{
    return Name.trimmed().left(3).toUpper() == QLatin1String("SOR");
}

// The fields of the header and of a row as the file holds them, with their widths; the INI
// record visitors read and write through these lists. A missing or unreadable number reads 0.
template <class D, class V> void headerFields(D &d, V &v)
{
    v(IniKey{BaseSection, QStringLiteral("KOD")}, d.KOD);
    v(IniKey{BaseSection, QStringLiteral("AZONOSITO"), 50}, d.AZONOSITO);
    v(IniKey{BaseSection, QStringLiteral("EV")}, d.EV);
    v(IniKey{BaseSection, QStringLiteral("VERZIO")}, d.VERZIO);
    v(IniKey{BaseSection, QStringLiteral("FOCIM"), 200}, d.FOCIM);
    v(IniKey{BaseSection, QStringLiteral("FOCIM2"), 200}, d.FOCIM2);
    v(IniKey{BaseSection, QStringLiteral("FOCIM3"), 200}, d.FOCIM3);
    v(IniKey{BaseSection, QStringLiteral("NYOMTATVANYID"), 30}, d.NYOMTATVANYID);
    v(IniKey{BaseSection, QStringLiteral("NYOMTATVANYSUBID"), 30}, d.NYOMTATVANYSUBID);
}

template <class R, class V> void rowFields(const QString &Section, R &r, V &v)
{
    v(IniKey{Section, QStringLiteral("KOD")}, r.KOD);
    v(IniKey{Section, QStringLiteral("AZONOSITO"), 10}, r.AZONOSITO);
    v(IniKey{Section, QStringLiteral("FELIRAT1"), 200}, r.FELIRAT1);
    v(IniKey{Section, QStringLiteral("FELIRAT2"), 200}, r.FELIRAT2);
    v(IniKey{Section, QStringLiteral("FELIRAT3"), 200}, r.FELIRAT3);
    v(IniKey{Section, QStringLiteral("DEFINICIO"), 255}, r.DEFINICIO);
    v(IniKey{Section, QStringLiteral("FELTETEL"), 255}, r.FELTETEL);
    v(IniKey{Section, QStringLiteral("TIPUS")}, r.TIPUS);
    v(IniKey{Section, QStringLiteral("JELLEMZOK")}, r.JELLEMZOK);
}

// A piece of the file quoted in a message: a line of junk may be a megabyte long, and the
// message shows its start, cut on a character with an ellipsis.
QString quoted(const QString &Text)
{
    constexpr qsizetype Shown = 80;
    const QString cut = mv::cutToWidth(Text, Shown);
    return cut.size() < Text.size() ? cut + QChar(0x2026) : Text;
}

// Walks the lines the way the INI reader does and finds what it would silently misread: a
// header without its closing bracket, a line that is neither a pair, a comment nor blank,
// a pair before the first header, and a section name used twice (only the first would be
// read). Fills the first line of every section, by upper-cased name.
bool checkLines(const QString &Text, QHash<QString, int> &SectionLines, TDefinitionFileError *Error)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = Text.split(lineBreak);
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString t = lines[i].trimmed();
        if (i == 0 && t.startsWith(QChar(0xFEFF))) t = t.mid(1).trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) continue;
        if (t.startsWith(u'[')) {
            int close = t.indexOf(u']');
            QString name = close < 0 ? QString() : t.mid(1, close - 1).trimmed().toUpper();
            if (close < 0 || name.isEmpty() || !t.mid(close + 1).trimmed().isEmpty()) {
                setError(Error, lineNo, QStringLiteral("Hibás szakaszfejléc a definíciós állomány %1. sorában: %2")
                                            .arg(lineNo).arg(quoted(t)));
                return false;
            }
            if (SectionLines.contains(name)) {
                setError(Error, lineNo, QStringLiteral("A(z) [%1] szakasz kétszer szerepel a definíciós állományban "
                                                       "(%2. és %3. sor).")
                                            .arg(quoted(name)).arg(SectionLines.value(name)).arg(lineNo));
                return false;
            }
            SectionLines.insert(name, lineNo);
            inSection = true;
            continue;
        }
        if (t.indexOf(u'=') <= 0 || !inSection) {
            setError(Error, lineNo, QStringLiteral("Értelmezhetetlen sor a definíciós állomány %1. sorában: %2")
                                        .arg(lineNo).arg(quoted(t)));
            return false;
        }
    }
    return true;
}

// The line (from 1) of the byte at `at`; lines end in LF, CR LF or a lone CR.
int lineOfByte(const QByteArray &Data, qsizetype At)
{
    const auto *b = reinterpret_cast<const unsigned char *>(Data.constData());
    int line = 1;
    for (qsizetype i = 0; i < At; ++i)
        if (b[i] == '\n' || (b[i] == '\r' && (i + 1 >= Data.size() || b[i + 1] != '\n'))) ++line;
    return line;
}

// A character beyond ASCII that a Hungarian text written in UTF-8 holds: a letter of the
// Latin-1 and Latin Extended-A blocks (á, ő, ű...), a no-break space, typographic punctuation
// („ ” – — …), the euro sign, the byte order mark. The two bytes of a Windows-1250 accented
// capital followed by „ ” – — or a no-break space form a whole UTF-8 character too, but never
// one of these ("Ó”" reads as U+04D4, "É–" as U+0256).
bool usualUtf8Character(char32_t C)
{
    return (C >= 0xA0 && C <= 0x17F) || (C >= 0x2000 && C <= 0x206F) || C == 0x20AC || C == 0xFEFF;
}

// The bytes Windows-1250 gives no character.
bool undefinedIn1250(unsigned char C)
{
    return C == 0x81 || C == 0x83 || C == 0x88 || C == 0x90 || C == 0x98;
}

struct DefinitionEncoding {
    mv::TextCodec Codec = mv::TextCodec::Utf8;
    int BrokenLine = 0;   // the line at fault when neither encoding reads the file
    QString Message;
};

// The encoding of a definition file, decided from the whole file. Whole UTF-8 holding any of the
// characters a Hungarian text has in UTF-8 (or no byte beyond ASCII) is UTF-8; a file that
// holds such characters and a byte that is no part of a whole UTF-8 character is a damaged
// UTF-8 file, refused at that byte's line (reading it as Windows-1250 would garble every
// caption). Anything else is Windows-1250, and refused at the line of a byte Windows-1250 has
// no character for.
DefinitionEncoding definitionEncoding(const QByteArray &Data)
{
    const auto *b = reinterpret_cast<const unsigned char *>(Data.constData());
    const qsizetype n = Data.size();
    bool usual = false;
    const qsizetype firstInvalid = mv::walkUtf8(Data, [&](char32_t code) { usual = usual || usualUtf8Character(code); }, true);
    DefinitionEncoding e;
    if (firstInvalid < 0 && (usual || Data.size() == 0 || std::all_of(b, b + n, [](unsigned char c) { return c < 0x80; })))
        return e;
    if (firstInvalid >= 0 && usual) {
        e.BrokenLine = lineOfByte(Data, firstInvalid);
        e.Message = QStringLiteral("A definíciós állomány %1. sorában hibás vagy csonka UTF-8 karakter áll; "
                                   "a sérült állomány nem olvasható be.")
                        .arg(e.BrokenLine);
        return e;
    }
    e.Codec = mv::TextCodec::Windows1250;
    if (const unsigned char *bad = std::find_if(b, b + n, undefinedIn1250); bad != b + n) {
        e.BrokenLine = lineOfByte(Data, bad - b);
        e.Message = QStringLiteral("A definíciós állomány %1. sora sem UTF-8, sem Windows-1250 kódolású szövegként "
                                   "nem olvasható (a(z) 0x%2 bájt egyikben sem jelent karaktert).")
                        .arg(e.BrokenLine)
                        .arg(int(*bad), 2, 16, QLatin1Char('0'));
    }
    return e;
}

// The line (from 1) of the first NUL byte, 0 when there is none: a definition file is text, and
// a NUL means another encoding (UTF-16) or no text at all.
int nulLine(const QByteArray &Data)
{
    const qsizetype at = Data.indexOf('\0');
    return at < 0 ? 0 : int(Data.left(at).count('\n')) + 1;
}

}  // namespace

QString TBevallasDefinicioSor::Felirat(int Language) const
{
    switch (Language) {
    case 2: return FELIRAT2;
    case 3: return FELIRAT3;
    default: return FELIRAT1;
    }
}

bool LoadDefinitionData(const QByteArray &Data, TBevallasDefinicio &Definition, TDefinitionFileError *Error)
{
    Definition.Sorok.clear();
    // What cannot be read whole is refused, never read in part: a file of another encoding, a
    // damaged UTF-8 file, or one whose last line has no end (a copy or download cut short).
    if (const int line = nulLine(Data)) {
        setError(Error, line, QStringLiteral("A definíciós állomány nem UTF-8 vagy Windows-1250 kódolású szöveg "
                                             "(a(z) %1. sorában nullás bájt áll, például UTF-16 kódolás).")
                                  .arg(line));
        return false;
    }
    const DefinitionEncoding encoding = definitionEncoding(Data);
    if (encoding.BrokenLine) {
        setError(Error, encoding.BrokenLine, encoding.Message);
        return false;
    }
    {
        const qsizetype lastBreak = std::max(Data.lastIndexOf('\n'), Data.lastIndexOf('\r'));
        if (!Data.mid(lastBreak + 1).trimmed().isEmpty()) {
            const int line = int(Data.count('\n')) + 1;
            setError(Error, line, QStringLiteral("A definíciós állomány csonka: az utolsó (%1.) sora nem ér véget, "
                                                 "az állomány vége hiányzik.")
                                      .arg(line));
            return false;
        }
    }
    const QString text = mv::decodeText(Data, encoding.Codec);
    QHash<QString, int> sectionLines;
    if (!checkLines(text, sectionLines, Error)) return false;

    // Each section is read as an INI of its own, so however many rows a file holds, each row is
    // found at once instead of by a search through every section before it. The sections were
    // decoded together above and are handed on as UTF-8.
    struct Section {
        QString name;
        QString text;
    };
    std::vector<Section> sections;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : text.split(lineBreak)) {
        QString t = line.trimmed();
        if (t.startsWith(QChar(0xFEFF))) t = t.mid(1).trimmed();
        if (t.startsWith(u'[')) {
            sections.push_back({t.mid(1, t.indexOf(u']') - 1).trimmed(), QString()});
        } else if (sections.empty()) {
            continue;
        }
        sections.back().text += t.startsWith(u'[') ? t : line;
        sections.back().text += u'\n';
    }

    Definition = TBevallasDefinicio();
    IniFile base;
    for (const Section &section : sections)
        if (section.name.compare(BaseSection, Qt::CaseInsensitive) == 0) base.loadFromData(section.text.toUtf8());
    const IniFieldReader baseReader(base);
    headerFields(Definition, baseReader);
    const QString languages = base.readString(BaseSection, QStringLiteral("NYELVEK")).toUpper();
    Definition.Nyelvek = 0;
    if (languages.contains(QLatin1String("MAGYAR"))) Definition.Nyelvek |= NyelvMagyar;
    if (languages.contains(QLatin1String("ANGOL"))) Definition.Nyelvek |= NyelvAngol;
    if (languages.contains(QLatin1String("NEMET")) || languages.contains(QStringLiteral("NÉMET")))
        Definition.Nyelvek |= NyelvNemet;

    const QString formCode = QString::number(Definition.KOD);
    for (const Section &section : sections) {
        if (!isRowSection(section.name)) continue;
        IniFile rowFile;
        rowFile.loadFromData(section.text.toUtf8());
        if (rowFile.keys(section.name).isEmpty()) continue;
        if (rowFile.readString(section.name, QStringLiteral("NYKOD")) != formCode) continue;
        // A row that says neither its formula nor its kind was cut or damaged (an input row
        // needs no formula, and a computed row may leave its kind to the default); reading it
        // as an empty computed row would print 0 and hide what should follow.
        const QStringList keys = rowFile.keys(section.name);
        if (!keys.contains(QStringLiteral("DEFINICIO"), Qt::CaseInsensitive)
            && !keys.contains(QStringLiteral("TIPUS"), Qt::CaseInsensitive)) {
            const int line = sectionLines.value(section.name.toUpper());
            setError(Error, line, QStringLiteral("A definíciós állomány [%1] sorából (%2. sor) hiányzik a DEFINICIO és a "
                                                 "TIPUS kulcs is; az állomány sérült vagy csonka.")
                                      .arg(quoted(section.name)).arg(line));
            Definition.Sorok.clear();
            return false;
        }
        TBevallasDefinicioSor row;
        const IniFieldReader reader(rowFile);
        rowFields(section.name, row, reader);
        // Both are one byte in the file's model.
        row.TIPUS &= 0xFF;
        row.JELLEMZOK &= 0xFF;
        row.FajlSor = sectionLines.value(section.name.toUpper());
        Definition.Sorok.push_back(std::move(row));
    }
    if (Definition.Sorok.empty()) {
        setError(Error, 0, QStringLiteral("A definíciós állományban nincs a(z) %1 kódú nyomtatvány sora.")
                               .arg(Definition.KOD));
        return false;
    }
    return true;
}

bool LoadDefinitionFile(const QString &FileName, TBevallasDefinicio &Definition, TDefinitionFileError *Error)
{
    QByteArray bytes;
    const mv::UserFileResult read = mv::readUserFile(FileName, &bytes);
    if (!read.ok) {
        Definition.Sorok.clear();
        setError(Error, 0, QStringLiteral("A definíciós állomány nem olvasható: %1 (%2)").arg(FileName, read.error));
        return false;
    }
    if (LoadDefinitionData(bytes, Definition, Error)) return true;
    // The file is named with its fault, so the user knows which one to mend.
    if (Error) Error->Message = QStringLiteral("%1:\n%2").arg(QDir::toNativeSeparators(FileName), Error->Message);
    return false;
}

bool SaveDefinitionFile(const QString &FileName, const TBevallasDefinicio &Definition, QString *ErrorText)
{
    IniFile ini;
    if (!ini.load(FileName)) {
        if (ErrorText) *ErrorText = ini.errorString();
        return false;
    }
    ini.setFileName(FileName);
    // Files the program writes for itself are UTF-8, whatever an older file was read in.
    ini.setWriteCodec(mv::TextCodec::Utf8);

    // Against an empty baseline every field is written.
    QHash<QString, QString> baseline;
    IniChangeWriter writer(ini, baseline);
    headerFields(Definition, writer);
    QStringList languages;
    if (Definition.Nyelvek & NyelvMagyar) languages << QStringLiteral("MAGYAR");
    if (Definition.Nyelvek & NyelvAngol) languages << QStringLiteral("ANGOL");
    if (Definition.Nyelvek & NyelvNemet) languages << QStringLiteral("NEMET");
    ini.writeString(BaseSection, QStringLiteral("NYELVEK"), languages.join(u','));

    // The form's old rows go; rows of other forms in the same file stay.
    const QString formCode = QString::number(Definition.KOD);
    QSet<QString> used;
    for (const QString &section : ini.sections()) {
        if (isRowSection(section) && ini.readString(section, QStringLiteral("NYKOD")) == formCode)
            ini.eraseSection(section);
        else
            used.insert(section.trimmed().toUpper());
    }
    int next = 1;
    for (const TBevallasDefinicioSor &row : Definition.Sorok) {
        QString section;
        do {
            section = QStringLiteral("SOR%1").arg(next++);
        } while (used.contains(section));
        ini.writeInteger(section, QStringLiteral("NYKOD"), Definition.KOD);
        rowFields(section, row, writer);
    }
    if (!ini.save()) {
        if (ErrorText) *ErrorText = ini.errorString();
        return false;
    }
    return true;
}

int FindDefinitionRow(const TBevallasDefinicioSorok &Rows, int Code)
{
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].KOD == Code) return int(i);
    return -1;
}

TDefinitionRowIndex::TDefinitionRowIndex(const TBevallasDefinicioSorok &Rows)
{
    m_positions.reserve(qsizetype(Rows.size()));
    for (size_t i = 0; i < Rows.size(); ++i)
        if (!m_positions.contains(Rows[i].KOD)) m_positions.insert(Rows[i].KOD, int(i));
}

void ListRowsForPicker(const TBevallasDefinicioSorok &Rows, QStringList &Lines, QList<int> *Codes,
                       int Language, bool WithCode, bool WithIdentifier)
{
    Lines.clear();
    if (Codes) Codes->clear();
    for (const TBevallasDefinicioSor &row : Rows) {
        QString line;
        if (WithCode) line += QString::number(row.KOD) + QStringLiteral(".\t");
        if (WithIdentifier) {
            QString id = row.AZONOSITO.trimmed();
            if (!id.isEmpty() && !id.endsWith(u'.')) id += u'.';
            line += id + u'\t';
        }
        line += row.Felirat(Language);
        Lines << line;
        if (Codes) Codes->append(row.KOD);
    }
}

void ListRowCaptions(const TBevallasDefinicioSorok &Rows, QList<int> &Codes, QStringList &Captions, int Language)
{
    Codes.clear();
    Captions.clear();
    for (const TBevallasDefinicioSor &row : Rows) {
        Codes.append(row.KOD);
        Captions.append(row.Felirat(Language));
    }
}

}  // namespace periodend
