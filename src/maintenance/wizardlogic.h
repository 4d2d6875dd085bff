#pragma once
// What the maintenance wizard decides, apart from its form: the identity of the product for
// the backup tasks, the rule of the backup save dialog, the company switch, and the update
// operation from the update page to the installed files (with its messages).
#include "maintenance/databackup.h"
#include "maintenance/startup.h"
#include "maintenance/updater.h"

#include <QString>

#include <functional>
#include <memory>

// The titles of the utility's message boxes.
inline const QString InfoTitle = QStringLiteral("Információ");
inline const QString WarningTitle = QStringLiteral("Figyelmeztetés");
inline const QString QuestionTitle = QStringLiteral("Kérdés");

// The product as the backup tasks know it.
TProgramIdentity ProgramIdentityOf(const TUtilityStart &start);

// Whether a file chosen in the backup save dialog may be used: any file when the dialog had no
// starting folder (or "/"), else only inside the starting folder or below it.
bool IsInOfferedFolder(const QString &fileName, const QString &startFolder);
inline const QString OfferedFolderOnlyText =
    QStringLiteral("Csak a felajánlott könyvtárba, ill. annak alkönyvtáraiba menthet.");

// The company switch: the company `number` becomes the one the bookkeeping program opens next
// ([Alap] Utolso of its settings file and [Alap] UtolsoCeg of this machine's settings file in
// `machineFolder`). False when a file cannot be written.
bool WriteActiveCompany(const QString &dataRoot, const QString &machineFolder, int number);

// The update sources of the update page.
enum TUpdateSource { SourceFloppy = 0, SourceInternet = 1, SourceFile = 2, SourceCd = 3 };

// The update operation. Locate fills the information page; Install (PgDn on that page)
// downloads when the source is the Internet, checks the archive and installs it. Messages go
// through the interaction seam with the texts and captions of the wizard.
class TUpdateFlow {
public:
    TUpdateFlow(const TUtilityStart &start, const QString &tempFolder);

    // The information page.
    struct Page {
        QString name, version, date, time;
        QString extraCaption;        // empty: the caption is hidden
        QString extraValue;
        QString text;                // the page's instruction
    } page;

    // Finds the update of `source`; `fileName` is the archive chosen for the file source.
    // True when the information page can be shown.
    bool Locate(int source, const QString &fileName = QString());
    // Runs the update; true when it was installed (the wizard then closes).
    enum Result { Installed, NotInstalled, Declined };
    Result Install();

    int source() const { return m_source; }
    bool utilityUpdateLeft() const { return m_utilityUpdateLeft; }

    // What the flow uses; tests put in a key pair of their own and a loopback server.
    TUpdateTransport transport;
    QByteArray publicKey;
    std::function<std::unique_ptr<TUpdatePackage>(const QString &, int *)> openPackage = OpenUpdateArchive;
    // Where the update is installed (the data root) and the utility's own file name there.
    QString programFolder;
    QString utilityFileName;

private:
    bool checkArchive(const QString &fileName, bool showForeign);
    // Copies the archive `fileName` and every further volume of its set, each with its
    // signature file, to `copy` (volume names alike) and verifies each volume's signature.
    // False when one is missing (`missing` names it) or does not verify.
    bool takeSignedVolumes(const QString &fileName, const QString &copy, QString *missing);
    Result installArchive(const QString &fileName);

    TUtilityStart m_start;
    QString m_tempFolder;
    int m_source = SourceFile;
    TUpdateInfo m_info;          // Internet: the server's answer
    QString m_archiveFile;       // the archive found or downloaded
    QString m_version;           // the version of the update
    bool m_utilityUpdateLeft = false;
};
