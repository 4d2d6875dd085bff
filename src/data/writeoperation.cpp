#include "data/writeoperation.h"

#include "shell/appcontext.h"
#include "shell/messages.h"

using namespace mvdata;

TWriteOperation::TWriteOperation(CompanyDatabase &db) : m_tx(db)
{
    if (TNonVisualComponents *nv = appContext().nonVisualComponents)
        m_notes = std::make_unique<TNotifyInterface::NoteBatch>(nv->EventPath);
}

TWriteOperation::~TWriteOperation()
{
    // The notes go first (dropped), then the transaction rolls back if still open.
    m_notes.reset();
}

void TWriteOperation::note(const QString &text)
{
    CastEventNote(text.left(TNotifyInterface::MaxNoteLength));
}

bool TWriteOperation::commit()
{
    if (!m_tx.isActive() || !m_tx.commit()) {
        m_notes.reset();
        return false;
    }
    if (m_notes) m_notes->commit();
    m_notes.reset();
    return true;
}

void TWriteOperation::rollback()
{
    m_notes.reset();
    m_tx.rollback();
}

TWriteFailure WriteFailureOf(const DataError &error)
{
    switch (error.kind) {
    case DataErrorKind::None: return TWriteFailure::None;
    case DataErrorKind::Constraint: return TWriteFailure::KeyTaken;
    case DataErrorKind::RowLocked: return TWriteFailure::Locked;
    case DataErrorKind::NotOpen: return TWriteFailure::NoTables;
    default: return TWriteFailure::Database;
    }
}

void ShowWriteFailure(TWriteFailure failure, const QString &detail, int keyTakenMessage)
{
    switch (failure) {
    case TWriteFailure::None: return;
    case TWriteFailure::KeyTaken: ShowMessageNo(keyTakenMessage, detail); return;
    case TWriteFailure::Locked: ShowMessageNo(9001, detail); return;
    case TWriteFailure::NoTables:
    case TWriteFailure::Database: ShowMessageNo(9005, detail); return;
    }
}
