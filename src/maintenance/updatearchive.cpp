// The update archive file (.ams) as the installation's package.
#include "maintenance/advancedmediastream.h"
#include "maintenance/updater.h"

namespace {

// Presents a TAdvancedMediaStream as a TUpdatePackage. entries() yields one item for each stream
// entry in the same order, so a position in that list is the index readText and extractToFile
// expect.
class TAmsUpdatePackage : public TUpdatePackage {
public:
    QList<TUpdateEntry> entries() const override
    {
        QList<TUpdateEntry> list;
        for (const TAMSEntry &e : ams.Entries())
            list << TUpdateEntry{e.Kind, quint32(e.Id), e.name(), e.Part};
        return list;
    }
    QString readText(int index) override { return ams.ExtractToString(index); }
    bool extractToFile(int index, const QString &fileName) override
    {
        // The error code is asked as well as the result, so a call that returns true but leaves a
        // code still counts as failed.
        return ams.ExtractToFile(fileName, index) && ams.AMSErrorCode() == 0;
    }
    int errorCode() const override { return ams.AMSErrorCode(); }

    TAdvancedMediaStream ams;
};

} // namespace

std::unique_ptr<TUpdatePackage> OpenUpdateArchive(const QString &fileName, int *errorCode)
{
    auto package = std::make_unique<TAmsUpdatePackage>();
    // Reading an update never makes an archive where none is.
    package->ams.setCreateIfMissing(false);
    package->ams.setFileName(fileName);
    const bool opened = package->ams.Open();
    if (errorCode) *errorCode = package->ams.AMSErrorCode();
    if (!opened || package->ams.AMSErrorCode() != 0) {
        // A failed open without a code of its own is reported as ErrOpen, so the caller does not
        // get null together with code 0.
        if (errorCode && *errorCode == 0) *errorCode = ams::ErrOpen;
        return nullptr;
    }
    return package;
}
