#pragma once
// The macro server: the sibling cash-desk program tells the bookkeeping program through it that
// new cash-desk vouchers wait in the exchange folder, and asks it to open one of them for
// editing.
//
// Channel: a local socket named after the program file ("Mirovan") in the user's runtime
// folder. The socket file is created owner-only, and every connection is checked to come from
// a process of the same OS user; others are dropped before anything is read.
//
// Protocol: each macro is one line of UTF-8 text ending in "\n" (a "\r" before it is dropped;
// the last macro may also end with the connection). Nothing is sent back. A line longer than
// MaxMacroLength bytes is refused: the connection is dropped and nothing of it runs.
//
// Macros (trimmed and upper-cased; words separated by blanks):
//     OSTERLIN [SHOW] BIZONYLAT|STORNO [EV="2024" NAPLOJEL="PT1" BIZSZAM="123" WINDOWHANDLE="1A2B"]
// The key word announces cash-desk data (CashDeskImportRequest := 1); BIZONYLAT or STORNO runs
// the cash-desk import; with SHOW the voucher named by year, journal and document number opens
// for modification and the caller's window is brought forward. Anything else is shown as
// "Ismeretlen üzenet : " + the macro.
//
// The actions themselves belong to the main window, which implements MacroActions.
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>


class QLocalServer;
class QLocalSocket;

class MacroActions {
public:
    virtual ~MacroActions() = default;
    // One line for the conversation log (the debug window).
    virtual void logDdeMessage(const QString &line) = 0;
    // Runs the import of the cash-desk exchange file (the import of the cash-desk source).
    // False when the change was refused (read-only company, or the user's level), which the
    // user was told: the macro goes no further.
    virtual bool showCashDeskImport() = 0;
    // Opens for modification the voucher of `year` and `journal` whose document number
    // (SZAMLASZAM) is `document`; false when there is none.
    virtual bool editVoucherByDocument(int year, const QString &journal, const QString &document) = 0;
    // Brings the caller's window with this handle to the foreground.
    virtual void bringWindowToFront(quint64 handle) = 0;
};

class MacroServer : public QObject {
    Q_OBJECT
public:
    // The longest macro accepted, in bytes of UTF-8.
    static constexpr int MaxMacroLength = 1024;

    // `actions` is not owned and must outlive the server.
    explicit MacroServer(MacroActions *actions, QObject *parent = nullptr);
    ~MacroServer() override;

    // The program file's name without extension, in the user's runtime folder.
    static QString defaultServerName();

    // Starts serving on `name` (a full path, or a bare name placed by the platform). A socket
    // file left by a program that is no longer running is replaced; one that another running
    // instance serves is left alone and false is returned (errorString()).
    bool listen(const QString &name = defaultServerName());
    void close();
    bool isListening() const;
    QString fullServerName() const;
    QString errorString() const;
    // The last listen() failed because another running instance serves the name.
    bool servedByAnother() const { return m_servedByAnother; }

    // Runs one macro, as received (see the grammar above).
    void ExecuteDdeMacro(const QString &text);

    // When `text` contains a blank: returns the text up to its first blank (trimmed) and leaves
    // the rest (trimmed) in `text`; otherwise returns an empty word and leaves `text` alone.
    static QString SplitFirstWord(QString &text);
    // The value of the key word `name` in `text` (both compared upper-cased): the text between
    // the quotes that follow "name=", or, unquoted, everything after the key word and its "=".
    // Empty when the key word does not occur. A key word counts only as a whole word outside
    // the quoted values, so a value such as NAPLOJEL="EVK" is never read as the key word EV.
    static QString GetMacroValue(const QString &text, const QString &name, QChar quote);

signals:
    // After every macro has run (tests and the debug window listen).
    void macroExecuted(const QString &text);
    // A connection was dropped without running its text (too long, or another user).
    void connectionRefused(const QString &reason);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void onDisconnected(QLocalSocket *socket);
    void refuse(QLocalSocket *socket, const QString &reason);
    void noteTalking(QLocalSocket *socket);
    void enqueue(const QByteArray &line);
    void scheduleQueue();
    void runQueue();
    void log(const QString &line);

    MacroActions *m_actions;
    QLocalServer *m_server;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    // Connections that have sent something: only those are logged as a conversation, so that
    // another copy of the program looking whether this one runs leaves no trace in the log.
    QSet<QLocalSocket *> m_talking;
    QQueue<QString> m_queue;
    bool m_running = false;
    bool m_scheduled = false;
    QString m_listenError;
    bool m_servedByAnother = false;
};
