#pragma once
// The rich-text editor of notes and letter templates: open, edit (bold, italic, underline,
// alignment, font, size), save atomically as RTF, preview and print through the page
// documents; leaving with unsaved changes asks whether to save them.
#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

class TEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditorForm(QWidget *parent = nullptr);

    // Opens `fileName` (the caption becomes its name). With `copyDefault`, a missing file is
    // first copied from the data root's "Alap" folder when a default of that name is there.
    // Saving and typing are allowed only when `editable`. False (with the message shown) when
    // the file cannot be read: the editor then holds an empty, unmodified document and the file
    // stays as it was.
    bool OpenFile(const QString &fileName, bool editable, bool copyDefault);
    // Saves the document as RTF (atomically); false with the message shown on a failure. Over
    // the file it was opened from, only while that file stands as it was read (none there when
    // it was opened: none now): a save or a removal of it on another desk since is not
    // overwritten, and message 9005 names it and says what happened.
    bool Save();
    // Asks about unsaved changes; true when the editor may close (or load another file).
    bool MayClose();

    QString FileName() const { return m_fileName; }
    bool IsModified() const;
    bool IsEditable() const { return m_editable; }

    QTextEdit *Editor;
    QComboBox *FontCombo, *SizeCombo;
    QToolButton *BoldButton, *ItalicButton, *UnderlineButton, *LeftButton, *CenterButton, *RightButton;
    QAction *SaveAction, *LoadAction, *PrintAction, *PasteAction, *FindAction, *FontAction;

    // The sizes offered by the size box.
    static const QList<int> &FontSizes();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolBar(QWidget *bar);
    void mergeFormat(const QTextCharFormat &format);
    void setAlignment(Qt::Alignment a);
    void sizeEntered();
    void showSelectionFormat();
    void load();
    void print();
    void find();
    void chooseFont();

    QString m_fileName;
    bool m_editable = false;
    bool m_saveRefused = false;   // a save was refused: closing keeps nothing
    // The file as it was read or last saved here: whether it stood, and its SHA-256.
    bool m_readExisted = false;
    QByteArray m_readDigest;
    void rememberFile();
    bool m_closing = false;
    int m_lastSize = 8;
};

// Opens `fileName` in the editor, modally; a missing file is copied from the data root's
// "Alap" folder first when a default of that name is there.
void EditTextFile(const QString &fileName, bool editable, QWidget *parent);

// The notes of the "Információk" menu: `fileName` (a bare file name such as "Cegjegyzet.rtf")
// in `folder` opened editable. A name that would leave its folder (separators, "..", an absolute
// path) is refused with a message. Returns whether the editor was shown.
bool OpenNoteFile(const QString &folder, const QString &fileName, QWidget *parent);

// The folder of the notes: the open company's "Jegyzetek" folder, or (with `common`) the data
// root's, shared by every company.
QString NotesFolderPath(bool common);
