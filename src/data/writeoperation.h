#pragma once
// One write of the books (a voucher store, a template store, a bulk correction): a transaction
// of the company database and the event notes the write sends. The notes are held back until
// the transaction commits, so plug-ins never hear of a change that was rolled back; a write
// nested in an enclosing one (a savepoint) sends its notes when the enclosing write commits.
//
// Messages about a failed write are shown after the transaction has ended, never while the
// database is held.
#include "data/storage/database.h"
#include "shell/notifier.h"

#include <QString>

#include <memory>

class TWriteOperation {
public:
    explicit TWriteOperation(mvdata::CompanyDatabase &db);
    // Rolls back unless committed; held notes are dropped.
    ~TWriteOperation();
    TWriteOperation(const TWriteOperation &) = delete;
    TWriteOperation &operator=(const TWriteOperation &) = delete;

    // False when the transaction could not begin (database busy, read-only, closed).
    bool isActive() const { return m_tx.isActive(); }
    // Queues an event note (cut to the notifier's 255 characters).
    void note(const QString &text);
    // Commits, then sends the queued notes in order. False (everything rolled back, no note
    // sent) when the commit failed.
    bool commit();
    void rollback();

private:
    mvdata::Transaction m_tx;
    std::unique_ptr<TNotifyInterface::NoteBatch> m_notes;
};

// Why a write of the books failed, as far as the user is told.
enum class TWriteFailure {
    None,
    NoTables,      // a table the write needs was not given or is not open
    KeyTaken,      // the key (a voucher key, a template code) is already stored
    Locked,        // another user has one of the rows in edit
    Database       // any other refusal of the database (busy, read-only, full disk)
};

// The failure kind of a data-layer error.
TWriteFailure WriteFailureOf(const mvdata::DataError &error);
// Shows the message of a failure: 2025 for a taken voucher number, 9001 for a row in edit by
// another user, 9005 for any other refusal (with the database's reason as detail). KeyTaken
// of a non-voucher key shows `keyTakenMessage` instead of 2025 when given.
void ShowWriteFailure(TWriteFailure failure, const QString &detail = QString(), int keyTakenMessage = 2025);
