// The partner library's entry: the three exports over the company data module and the
// partner list of the bookkeeping program.
#include "partnerlib/partnerlink.h"

#include "data/dgear.h"
#include "masterdata/partnerform.h"
#include "partnerlib/partnerrecord.h"
#include "platform/codepage.h"
#include "platform/fileversion.h"
#include "shell/appcontext.h"
#include "shell/filehelpers.h"
#include "shell/notifier.h"
#include "shell/programfiles.h"
#include "shell/settings.h"
#include "shell/ui/guiinteraction.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

#include <dlfcn.h>

MV_DEFINE_VERSION_INFO(PartnerVersionInfo, "Partner", "Mirovan partnertörzs könyvtár");

namespace {

// The library's state: empty until LinkOpenDatabase.
struct LibraryState {
    std::unique_ptr<TNonVisualComponents> nonVisual;
    std::unique_ptr<TDGear> gear;
    std::unique_ptr<mv::GuiInteraction> gui;
    std::unique_ptr<QCoreApplication> ownApplication;   // made by the library for a host without one
    bool open = false;
};

LibraryState &state()
{
    static LibraryState s;
    return s;
}

// A host that runs no Qt application gets one of the library's own, from the open to the
// close: with a widget platform when the machine has a display (or one is named), else without
// windows.
void ensureApplication(LibraryState &s)
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "Partner";
    static char *argv[] = {name, nullptr};
    const bool display = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                      || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (display) s.ownApplication = std::make_unique<QApplication>(argc, argv);
    else s.ownApplication = std::make_unique<QCoreApplication>(argc, argv);
}

// The folder the library itself was loaded from: its plug-ins come from there only, never from
// beside a company it is asked to open (a stick or a share would bring its own code along).
QString libraryPluginFolder()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&libraryPluginFolder), &info) || !info.dli_fname) return QString();
    const QString folder = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
    return folder.isEmpty() ? QString() : folder + u'/' + progfiles::PluginFolder;
}

bool hasWindows() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

} // namespace

extern "C" __attribute__((visibility("default"))) bool LinkOpenDatabase(const unsigned char *path)
{
    if (!path) return false;
    const QByteArray raw(reinterpret_cast<const char *>(path + 1), path[0]);
    const QString given = mv::decodeDetected(raw).trimmed();
    LibraryState &s = state();
    // An empty path names no company: refused like a missing one (what was open is closed, as
    // any open does first), never taken as the host's current folder.
    if (given.isEmpty()) {
        if (s.gear) s.gear->CloseCompany();
        s.open = false;
        return false;
    }
    const QString folder = QDir::cleanPath(QDir(given).absolutePath());
    const QFileInfo info(folder);

    ensureApplication(s);
    if (hasWindows() && !s.gui) s.gui = std::make_unique<mv::GuiInteraction>();
    // The company folder lies in the data root, beside the common tables.
    SetDataRootPath(info.absolutePath());
    LoadSettings();
    appContext().suppressSaveSettings = true;
    // Sessions of the company are recorded under the user's name: the login name of the host's
    // user, as the library has no login of its own.
    if (CurrentUserName().isEmpty()) CurrentUserName() = GetWindowsUserName().left(15);
    if (!s.nonVisual) {
        s.nonVisual = std::make_unique<TNonVisualComponents>(libraryPluginFolder());
        appContext().nonVisualComponents = s.nonVisual.get();
    }
    if (!s.gear) {
        s.gear = std::make_unique<TDGear>();
        appContext().dgear = s.gear.get();
    }
    s.open = s.gear->OpenCompany(info.fileName() + u'/', false, true);
    if (!s.open) qWarning("Partner: the company cannot be opened: %s", qPrintable(s.gear->lastOpenError()));
    return s.open;
}

extern "C" __attribute__((visibility("default"))) bool LinkSelectPartner(unsigned char *partner, int mode)
{
    LibraryState &s = state();
    // Only on a company that is open: after a failed open there is nothing to choose from.
    if (!partner || !s.gear || !s.open) return false;
    TPartnerRecord rec = partnerlink::UnpackPartnerKey(partner);
    bool chosen = false;
    if (hasWindows()) {
        // Unattended runs (tests) answer the list at once.
        const QByteArray answer = qgetenv("MIROVAN_PARTNERLIB_AUTOANSWER");
        if (!answer.isEmpty()) {
            QTimer::singleShot(0, [answer] {
                if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    answer == "ok" ? d->accept() : d->reject();
            });
        }
        chosen = SelectPartner(rec, mode == 1 ? 1 : 0);
    } else {
        TPartner::ClearRecord(rec);
    }
    partnerlink::PackPartner(rec, partner);
    return chosen;
}

extern "C" __attribute__((visibility("default"))) void LinkCloseDatabase(void)
{
    LibraryState &s = state();
    if (s.gear) {
        s.gear->CloseCompany();
        appContext().dgear = nullptr;
        s.gear.reset();
    }
    if (s.nonVisual) {
        appContext().nonVisualComponents = nullptr;
        s.nonVisual.reset();
    }
    s.open = false;
    // The library's own application goes with the company it was made for.
    s.gui.reset();
    s.ownApplication.reset();
}
