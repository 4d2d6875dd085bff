#pragma once
// The interaction seam: every message box, question, input prompt, file chooser, printer choice
// and "open with" of the program goes through the one installed Interaction. The GUI installs
// the dialog implementation; tests install a ScriptedInteraction that answers and records.
#include <QString>
#include <QStringList>

namespace mv {

// Button results, numbered as the platform's modal results so callers can test for 6 (Yes).
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7
};

enum class MsgIcon { None, Information, Warning, Error, Question };

// Buttons of a message box, as a set of flags.
enum MsgButton : unsigned {
    BtnOk = 1u << 0, BtnCancel = 1u << 1, BtnYes = 1u << 2, BtnNo = 1u << 3,
    BtnAbort = 1u << 4, BtnRetry = 1u << 5, BtnIgnore = 1u << 6
};

struct MessageRequest {
    int number = 0;           // catalogue number, 0 for a plain message
    QString caption;          // title of the box
    QString text;             // the message text (detail already appended)
    unsigned buttons = BtnOk; // MsgButton flags
    MsgIcon icon = MsgIcon::None;
    int defaultResult = mrNone; // the button that Enter presses; mrNone = the first one
};

struct InputRequest {
    QString caption;
    QString prompt;
    QString value;           // initial value
    int maxLength = 0;       // 0 = unlimited
    bool password = false;
};

struct FileRequest {
    enum Kind { Open, Save, Folder } kind = Open;
    QString caption;
    QString directory;
    QString fileName;        // proposed name
    QString filter;          // "XML files (*.xml);;All files (*)"
};

class Interaction {
public:
    virtual ~Interaction() = default;
    virtual int showMessage(const MessageRequest &request) = 0;
    // Returns true and sets *value on OK; false on cancel (value untouched).
    virtual bool inputText(const InputRequest &request, QString *value) = 0;
    // Returns the chosen path, or an empty text when cancelled.
    virtual QString chooseFile(const FileRequest &request) = 0;
    // Lets the user choose one of `printers`; returns its index or -1 when cancelled.
    virtual int choosePrinter(const QStringList &printers, int current) = 0;
    // Opens a document with the desktop's default application; false when that failed.
    virtual bool openDocument(const QString &path) = 0;
    virtual void beep() {}
};

// The installed implementation. Without one, a silent default answers every request with the
// default button (OK / No / Cancel) so nothing ever blocks.
Interaction &interaction();
// Installs `impl` (not owned) and returns the previous one; nullptr restores the silent default.
Interaction *setInteraction(Interaction *impl);

} // namespace mv
