#pragma once
// Work on the program folder that a crash or a power cut must not leave half done. An update
// installation and a program restore replace many files: they first write every new file
// beside its target ("<target>.tmp"), then switch the whole set in by renames, the previous
// file of each target set aside as "<target>.old" until the end. A journal on disk, written
// and synced before the first file moves, lists every target; at the next start of either
// program the journal is read: a switch that had begun is finished (every staged file was whole
// and synced before it began), one that had not is undone (the staged files go). Either way
// every target is all old or all new afterwards, and nothing of the work is left behind.
//
// A data restore swaps whole company folders by renames (".DatNNN.restore-*" is the new
// folder being built, ".DatNNN.old-*" the previous one on its way out); the start-up recovery
// also settles those: a company folder missing between the two renames gets its previous
// folder back, and every leftover goes.
//
// API summary
//   TMaintenanceLock lock(dataRoot);  lock.locked()    one update or restore at a time
//   TFileSwitch sw(dataRoot);
//   sw.begin(targets, &error)        journal written and synced, missing folders made
//   TFileSwitch::StagedName(target)  where the new content of a target is written
//   sw.commit(&error)                the switch: afterwards the new set is in place
//   sw.rollback()                    staged files and made folders removed, the old set kept
//   RecoverBeforeStart(dataRoot)     at each program's start: waits for a holder of the lock,
//                                    then RecoverInterruptedMaintenance(dataRoot)
#include "platform/userfile.h"

#include <QList>
#include <QString>
#include <QStringList>

// Held by an update, a program restore or a data restore while it works on the data root, and
// by the start-up recovery. The holder keeps an operating-system lock on the lock file, which
// the system drops when the holder ends however it ends; so a lock whose owner died is free
// again at once, whatever process now carries the owner's number (the recovering program
// itself, in a fresh process namespace or after a restart) and whatever the file says.
class TMaintenanceLock {
public:
    explicit TMaintenanceLock(const QString &dataRoot);
    ~TMaintenanceLock();
    TMaintenanceLock(const TMaintenanceLock &) = delete;
    TMaintenanceLock &operator=(const TMaintenanceLock &) = delete;
    bool locked() const { return m_lock.isLocked(); }
    // Not taken because another process holds it (not for a lock file that cannot be opened).
    bool busy() const { return m_busy; }
    // Taken, and the data root may be written by this user: what an update or a restore needs.
    bool lockedForWriting() const { return locked() && m_writable; }
    // Why an update or a restore may not go on (empty when lockedForWriting()): another process
    // holds the lock, or this user has no right to write the data root (the folder named).
    QString refusalText() const;
    // What stands in the lock file's place that no lock can be taken on (a folder, a link, a
    // pipe, a huge file, a file this user may not open), naming it; empty when nothing does.
    QString blockedText() const;
    static QString FileName(const QString &dataRoot);

private:
    QString m_path;
    mv::UserLock m_lock;
    bool m_busy = false;
    bool m_writable = false;
};
inline const QString MaintenanceBusyText =
    QStringLiteral("Egy másik karbantartási művelet (frissítés vagy visszatöltés) folyamatban van.");

class TFileSwitch {
public:
    struct Target {
        QString path;          // absolute
        bool remove = false;   // the file goes (set aside with the others), nothing replaces it
    };

    // The journal lies in `journalFolder` (the data root).
    explicit TFileSwitch(const QString &journalFolder);
    ~TFileSwitch();
    TFileSwitch(const TFileSwitch &) = delete;
    TFileSwitch &operator=(const TFileSwitch &) = delete;

    // Records the targets (a target named twice counts once) and makes the missing folders of
    // the new files. False with the reason when a target is a folder or clashes with another
    // target's staged or set-aside name, or the journal cannot be written.
    bool begin(const QList<Target> &targets, QString *error);
    // Where the new content of `target` is written before the switch.
    static QString StagedName(const QString &target) { return target + QStringLiteral(".tmp"); }
    static QString AsideName(const QString &target) { return target + QStringLiteral(".old"); }
    // Syncs the staged files, records that the switch begins, and switches every target. On a
    // failure the old set is put back and false returned with the reason.
    bool commit(QString *error);
    // Undoes what begin() and the staging did. Also run by the destructor when neither
    // commit() nor rollback() ran.
    void rollback();

    static QString JournalName(const QString &journalFolder);

    // Called after every file operation of the work (each staged file, each rename); the
    // crash tests set it to stop a helper process at a chosen point.
    static void Step();
    static void (*StepHook)();

private:
    QString m_folder;
    QList<Target> m_targets;
    QStringList m_madeFolders;
    bool m_open = false;
};

// The swap of the company folders of a data restore, as one set: every company of the restore
// ends up restored, or none does. Each restored folder was extracted and checked beside its
// company folder (".DatNNN.restore-*"); a journal in the data root, written and synced before
// the first folder moves, lists the set, so the next start finishes a swap that a crash cut
// short (or, when the swap was being undone, undoes it) for every company of the set and says
// which it did.
class TFolderSwap {
public:
    struct Entry {
        QString target;     // "Dat001"
        QString restored;   // ".Dat001.restore-XXXXXX", beside it
        QString aside;      // ".Dat001.old-XXXXXX", where the company folder goes; empty: a new company
        // What proves the folders are the ones this restore made and set aside (device, inode
        // and owner, recorded by run() as it writes the journal): the restored folder, and the
        // company folder that goes aside (empty for a new company). A later start acts on a
        // folder only while it still is the one recorded.
        QByteArray restoredProof;
        QByteArray companyProof;
    };
    explicit TFolderSwap(const QString &dataRoot) : m_root(dataRoot) {}
    // A journal begun and not run is removed (the restore was refused: nothing moved); so is
    // the journal of a swap done and not yet finished.
    ~TFolderSwap();
    TFolderSwap(const TFolderSwap &) = delete;
    TFolderSwap &operator=(const TFolderSwap &) = delete;
    // Records that a restore stages its folders, so that a start after a crash says the restore
    // was cut short (its folders are then as they were).
    bool begin(QString *error);
    // Swaps every restored folder in; the previous folders are removed once the whole set is in
    // place. On a failure every company folder is put back as it was and the restored folders
    // go; false with the reason. After a swap the journal stays, marked done, until finish():
    // a start after a kill before the restore told its result says the restore had finished.
    bool run(const QList<Entry> &entries, QString *error);
    // The restore has told the user its result: the journal of the done swap goes.
    void finish();
    static QString JournalName(const QString &dataRoot);

private:
    QString m_root;
    bool m_begun = false;
    bool m_done = false;
};


// Finishes or undoes an interrupted switch and settles the folders of an interrupted data
// restore. Does nothing while another process holds the maintenance lock (a program's start
// waits for it with RecoverBeforeStart). True when something was repaired. `report` receives
// what a user must be told (an interrupted restore of companies finished or undone, naming
// them), empty when nothing.
bool RecoverInterruptedMaintenance(const QString &dataRoot, QString *report = nullptr);

// How long a starting program waits for an update or restore of another process. A restore of
// several large companies unpacks and checks every database before it swaps them in, which on
// a slow disk or a network share takes many minutes; the wait window shows all along and Esc
// ends the start sooner. A holder still at work after this long is taken for stuck (a dialog
// of it nobody answers, a hung share), and the start gives up.
inline constexpr int MaintenanceWaitLimitMs = 20 * 60 * 1000;

enum class TStartRecovery {
    Ready,          // nothing was left half done, or it was settled now: the start goes on
    Cancelled,      // Esc in the wait window; the start ends (told)
    TimedOut,       // the holder did not let go within the limit; the start ends (told)
    SessionEnded,   // the session ended during the wait or a message of the start; it ends without a word
};

// At a program's start, before anything reads a setting or a file of the data root. While
// another process holds the maintenance lock (an update, a restore, or another program's own
// recovery) the wait window shows, painted and taking Esc, until the lock is free; then the
// recovery above runs under the lock and finds the folder settled or settles it. Where no lock
// can be taken because something else stands in the lock file's place, the start says so
// (9007 naming it, what stands there, and what interrupted work waits for it) and goes on. Esc, the
// limit and a session's end stop the wait; the first two say so, naming the data folder.
// `report`: as for RecoverInterruptedMaintenance; the program shows it with
// ShowRecoveryReport once the end of the session ends its dialogs too.
TStartRecovery RecoverBeforeStart(const QString &dataRoot, int waitLimitMs = MaintenanceWaitLimitMs,
                                  QString *report = nullptr);
// Shows what the start-up recovery did (nothing for an empty report).
void ShowRecoveryReport(const QString &report);

// The hidden folders of a data restore of the company folder `folderName` ("Dat001").
QString RestoreWorkFolderPattern(const QString &folderName);   // ".Dat001.restore-XXXXXX"
QString RestoreAsideFolderPattern(const QString &folderName);  // ".Dat001.old-XXXXXX"
