#pragma once
// The event notifier: every change to the books (a register record, a stored or deleted
// voucher, a company open, an upgrade ...) is described in one short note, and the notifier
// hands each note to every loaded plug-in. Without plug-ins the notes go nowhere.
//
// Plug-ins are shared objects (*.so) in the "Plugin/" folder of the data root, each exporting
// two C functions that take one pointer to a 256-byte buffer:
//
//     extern "C" void GetInformation(unsigned char *buffer);  // the plug-in writes its name
//     extern "C" void NotifyMessage(unsigned char *buffer);   // the program passes one note
//
// The buffer holds a length-prefixed text: byte 0 is the length n (0..255), bytes 1..n are the
// text in UTF-8. Notes are cut at a character boundary so they fit; every call gets its own
// copy, so a plug-in that writes into it changes nothing for the next plug-in.
//
// Only trusted plug-ins are loaded: a plain file (a link is followed, and its target is held to
// the same rules) owned by the program's user or root and writable by nobody else, in a folder
// that meets the same rules. A refused file is named in the log (RefusedPlugins, OnRefused).
//
// A plug-in never breaks its caller: a file that does not load or lacks an export is skipped; a C++ exception thrown out of a plug-in is caught and
// dropped. What no in-process host can contain is a plug-in that crashes the process (an
// invalid memory access, abort(), exit()) or never returns; such a plug-in has to be removed
// from the folder.
//
// Everything runs on the GUI thread, synchronously, in the order the notes are sent.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLibrary;

class TNotifyInterface {
public:
    // Codes passed to OnError.
    enum ErrorCode { LoadFailed = 1, ExportMissing = 2, IndexOutOfRange = 3 };

    // The most a note or a client name can hold.
    static constexpr int MaxNoteLength = 255;

    TNotifyInterface();
    // Fires OnDestroy, then unloads every plug-in.
    ~TNotifyInterface();
    TNotifyInterface(const TNotifyInterface &) = delete;
    TNotifyInterface &operator=(const TNotifyInterface &) = delete;

    std::function<void()> OnCreate;
    std::function<void(int code)> OnError;
    std::function<void()> OnDestroy;
    // Called with the message that names a plug-in refused (untrusted, not loadable, or
    // without the plug-in's entry points).
    std::function<void(const QString &message)> OnRefused;
    // The owner (user id) of a file or folder; by default the owner the file system records.
    // Tests that cannot hand a file to another user set it.
    using OwnerLookup = std::function<uint(const QString &path)>;
    OwnerLookup OwnerOf;

    // Loads a plug-in and appends it to the clients; false (OnError 1 or 2) when it is skipped.
    bool AddDLLClient(const QString &fileName);
    bool LoadDLLClient(const QString &fileName);
    // Unloads every plug-in and empties the list.
    void ReleaseClients();

    // Passes the note to every client in load order.
    void CastMessage(const QString &note);
    // Passes the note to one client; an invalid index gives OnError 3.
    void NotifyClient(int index, const QString &note);

    int ClientCount() const { return int(m_clients.size()); }
    // The messages of the plug-ins refused (as OnRefused hears them), in load order.
    QStringList RefusedPlugins() const { return m_refused; }
    // Why the plug-in file cannot be trusted (naming the file or folder at fault); empty when
    // it can.
    QString untrustedReason(const QString &fileName) const;
    // Name the plug-in gave itself / full path of its file; empty (and OnError 3) for an
    // invalid index.
    QString GetClientName(int index);
    QString GetClientFile(int index);
    // Keeps the first `count` clients (releasing the rest, last first); new entries are empty.
    void SetClientCount(int count);
    // Unloads one plug-in and leaves an empty entry in its place.
    void ReleaseClient(int index);

    // Loads every *.so of `folder` in name order (hidden files are not plug-ins), then fires
    // OnCreate. A missing or empty folder loads nothing.
    void LoadFolder(const QString &folder);

    // While a batch is open, notes are held back instead of sent; commit() sends them in
    // order, and a batch that ends without commit() (the operation failed and was rolled
    // back) drops them. Batches nest: the outermost commit sends.
    class NoteBatch {
    public:
        explicit NoteBatch(TNotifyInterface &notifier);
        ~NoteBatch();
        NoteBatch(const NoteBatch &) = delete;
        NoteBatch &operator=(const NoteBatch &) = delete;
        void commit();
    private:
        TNotifyInterface &m_notifier;
        size_t m_start;
        bool m_outer;
        bool m_done = false;
    };

private:
    struct Client;
    using NotifyFn = void (*)(unsigned char *);

    static bool callPlugin(NotifyFn fn, unsigned char *buffer);
    void error(int code);
    void refuse(const QString &message);
    void deliver(const QString &note);

    std::vector<std::unique_ptr<Client>> m_clients;
    std::vector<QString> m_heldNotes;
    QStringList m_refused;
    int m_batchDepth = 0;
};

// The program-wide non-visual components, created first at start-up and freed last. It holds
// the event notifier (`EventPath`), which loads the plug-ins of DataRootPath() + "Plugin/", or
// of the folder given (empty: none).
class TNonVisualComponents {
public:
    TNonVisualComponents();
    explicit TNonVisualComponents(const QString &pluginFolder);
    ~TNonVisualComponents();
    TNonVisualComponents(const TNonVisualComponents &) = delete;
    TNonVisualComponents &operator=(const TNonVisualComponents &) = delete;

    TNotifyInterface EventPath;

private:
    void EventPathCreate(const QString &pluginFolder);
};

// Sends a note through the notifier of the current application context (nothing when no
// TNonVisualComponents is installed there).
void CastEventNote(const QString &note);
