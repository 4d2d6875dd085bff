#pragma once
// Version information of the program's files. Each program (and the partner library) carries
// one version block in its binary, defined once with MV_DEFINE_VERSION_INFO in its main source;
// GetFileVersionStrings/GetFileVersionValue find that block in any file by scanning for its
// tag, so the version of a program file can be read without running it (the waiting update of
// the maintenance utility, the about box, the data-version checks).
//
// Version texts are dotted numbers ("1.9.6.122") and compare part by part as numbers.
#include <QList>
#include <QString>
#include <QStringList>

#ifndef MV_VERSION_TEXT
#error "MV_VERSION_TEXT must be defined by the build"
#endif

// The version block: a tag and "Name=value;" pairs of the eight standard names, in order,
// ending in a zero byte. `used` keeps the otherwise unreferenced array in the binary.
#define MV_DEFINE_VERSION_INFO(identifier, internalName, description)                           \
    extern "C" __attribute__((used)) const char identifier[] =                                  \
        "MVVERSIONINFO:CompanyName=Tolvar;FileDescription=" description                         \
        ";FileVersion=" MV_VERSION_TEXT ";InternalName=" internalName                           \
        ";LegalCopyright=;OriginalFilename=" internalName                                       \
        ";ProductName=Mirovan;ProductVersion=" MV_VERSION_TEXT ";"

// The version of the code being built.
inline QString ProgramVersionText() { return QStringLiteral(MV_VERSION_TEXT); }

// The eight standard names of a version block, in their order.
const QStringList &VersionInfoNames();

// When `fileName` exists: appends to `names`/`values` each standard name of the file's version
// block that has a non-empty value, in the standard order, stopping at the first name the block
// lacks (nothing when the file has no block). True when the file exists.
bool GetFileVersionStrings(const QString &fileName, QStringList &names, QStringList &values);
// One value of the file's version block (`name` compared without case); empty when the file,
// the block or the name is missing.
QString GetFileVersionValue(const QString &fileName, const QString &name);

// The dotted version packed into one integer, each part shifted by 24, 16, 8 and 0 bits and
// added (a part above 255 carries into the next one, the sum wraps as a 32-bit signed
// integer). Kept for values stored that way; compare versions with CompareVersions.
int VersionToNumber(const QString &version);
// The parts of a dotted version as numbers: blanks and non-digits at both ends dropped,
// a part that is not a number counts 0. Empty for a text without digits.
QList<qint64> VersionParts(const QString &version);
// Negative, 0 or positive as `a` is below, equal to or above `b`, part by part as numbers
// (missing parts count 0, so "1.9" equals "1.9.0.0", and "1.9.6.122" is above "1.9.6.99").
int CompareVersions(const QString &a, const QString &b);
// The fourth part of a dotted version; 0 when it is missing or not a number.
int VersionBuildNumber(const QString &version);
