#pragma once
// The posting templates of the economic events (GKodFejek / GKodSorok, keyed by GKOD) and
// the transfer templates (AKodFejek / AKodSorok, keyed by KOD), each held in memory with its
// header and lines and moved to and from its pair of tables as a whole: a store replaces the
// stored template of the same code (delete and append in one transaction, the notes
// "... DEL" and "... ADD" after the commit), a delete removes header and lines.
#include "data/records/masterrecords.h"
#include "data/writeoperation.h"

#include <QString>
#include <QVector>

namespace mvdata { class Table; }

// The common part of both kinds; Traits names the record classes and the code field.
template <class Traits>
class TTemplateBuffer {
public:
    using Head = typename Traits::Head;
    using Line = typename Traits::Line;

    // The header and line tables (as a rule of the data module), not owned; null tables make
    // loads return false and stores and deletes do nothing.
    TTemplateBuffer(mvdata::Table *HeaderTable, mvdata::Table *LineTable);

    // No lines, a cleared header.
    void Clear();
    int Count() const { return int(m_lines.size()); }
    void GetHeader(Head &Rec) const { Rec = m_header; }
    void SetHeader(const Head &Rec) { m_header = Rec; }
    const QVector<Line> &lines() const { return m_lines; }

    // Loads the template whose header is the header table's current row, with its lines in
    // the order of the line table's index (read by code; the line table keeps its filter and
    // position). True only when a header with a code was read.
    bool LoadCurrent();
    // Replaces the stored template of the header's code with this one; every line stored
    // under the header's code. Refused (message 9001, nothing changed) while another user has
    // one of the stored rows in edit.
    bool Save();
    // Deletes the stored template of the code (the note is sent also when there was none).
    bool Delete(const QString &Code);
    // The row lease of the header table's current row while a template is edited.
    bool BeginEdit();
    void CancelEdit();

    void SetQuiet(bool Quiet) { m_quiet = Quiet; }
    TWriteFailure LastWriteFailure() const { return m_result.failure; }

protected:
    // Appends a whole line record unchanged.
    void addWholeLine(const Line &line) { m_lines.append(line); }
    // Line Index with the header's code; a cleared line when out of range.
    Line lineWithCode(int Index) const;
    bool validIndex(int Index) const { return Index >= 0 && Index < m_lines.size(); }

    mvdata::Table *m_headerTable;
    mvdata::Table *m_lineTable;
    Head m_header;
    QVector<Line> m_lines;

private:
    bool deleteCode(TWriteOperation &op, TWriteResult &result, const QString &code);
    bool run(const QString &code, TRegisterChange change, const std::function<bool(TWriteOperation &, TWriteResult &)> &work);
    bool m_quiet = false;
    TWriteResult m_result;
};

struct TGKodTraits {
    using HeadStorage = TGKodFejek;
    using Head = TGKodFejRecord;
    using LineStorage = TGKodSorok;
    using Line = TGKodSorRecord;
    static constexpr TRegister Register = TRegister::EconomicEvents;
    static constexpr const char *Code = "GKOD";          // the code column
    static constexpr const char *Tag = "GKOD";           // the tag of the notes
    static constexpr const char *LineOrder = "TETELSORSZ, rowid";
    static QString &codeOf(Head &h) { return h.GKOD; }
    static const QString &codeOf(const Head &h) { return h.GKOD; }
    static QString &codeOf(Line &l) { return l.GKOD; }
};

struct TAKodTraits {
    using HeadStorage = TAKodFejek;
    using Head = TAKodFejRecord;
    using LineStorage = TAKodSorok;
    using Line = TAKodSorRecord;
    static constexpr TRegister Register = TRegister::Transfers;
    static constexpr const char *Code = "KOD";
    static constexpr const char *Tag = "AKOD";
    static constexpr const char *LineOrder = "rowid";     // lines keep the order they were stored in
    static QString &codeOf(Head &h) { return h.KOD; }
    static const QString &codeOf(const Head &h) { return h.KOD; }
    static QString &codeOf(Line &l) { return l.KOD; }
};

// One posting of an economic-event template.
struct TGKodPosting {
    QString Debit;        // 8
    QString Credit;       // 8
    QString Text;         // 50
    QString CostBearer;   // 20
};

class TGKodBuffer : public TTemplateBuffer<TGKodTraits> {
public:
    using TTemplateBuffer::TTemplateBuffer;

    // Appends a line of the posting numbered with the new count (1, 2, ... after Clear); its
    // code stays empty until the line is given out or stored.
    void AddPosting(const TGKodPosting &Posting);
    void AddLine(const TGKodSorRecord &Line) { addWholeLine(Line); }
    // Line Index as a posting; all fields empty when out of range.
    void GetPosting(int Index, TGKodPosting &Posting) const;
    // Line Index with the header's GKOD; a cleared line when out of range.
    void GetLine(int Index, TGKodSorRecord &Line) const { Line = lineWithCode(Index); }
    // Positions the header table on the code and loads it; false when absent.
    bool Load(const QString &Code);
};

class TAKodBuffer : public TTemplateBuffer<TAKodTraits> {
public:
    using TTemplateBuffer::TTemplateBuffer;

    // Appends a line of every field of Line but its code.
    void AddLine(const TAKodSorRecord &Line);
    // Appends a whole line record unchanged.
    void AddRecord(const TAKodSorRecord &Rec) { addWholeLine(Rec); }
    // Line Index without its code; a cleared record when out of range.
    void GetLine(int Index, TAKodSorRecord &Line) const;
    // Line Index with the header's KOD; a cleared record when out of range.
    void GetRecord(int Index, TAKodSorRecord &Rec) const { Rec = lineWithCode(Index); }
};
