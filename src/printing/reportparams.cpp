#include "printing/reportparams.h"
#include "platform/folderhandle.h"

#include "data/writeoperation.h"
#include "platform/userfile.h"

#include <QDir>
#include <QFileInfo>

TParametersINIClass::TParametersINIClass(const QString &FileName)
    : m_fileName(FileName)
{
    const QString folder = QFileInfo(FileName).absolutePath();
    if (mv::entryKind(folder) == mv::EntryKind::Link) {
        // Neither read nor written, nor a folder made through it.
        m_folderRefused = QStringLiteral("A(z) %1 helyén hivatkozás áll, nem mappa.").arg(QDir::toNativeSeparators(folder));
        RefreshGroups();
        return;
    }
    // Reading makes nothing: the folder is made by the first write.
    m_ini.setLinksRefused(true);
    m_ini.load(FileName);
    RefreshGroups();
}

namespace {

// Whether a name holds a character the file cannot hold in a section's name.
bool holdsSectionBreaker(const QString &name)
{
    for (QChar c : name)
        if (c == u'[' || c == u']' || c == u'=' || c == u'\r' || c == u'\n') return true;
    return false;
}

} // namespace

bool TParametersINIClass::IsUsableGroupName(const QString &Name)
{
    const QString n = Name.trimmed();
    if (n.isEmpty() || n.compare(ReservedSection, Qt::CaseInsensitive) == 0) return false;
    return !holdsSectionBreaker(n);
}

QString TParametersINIClass::GroupNameRefusal(const QString &Name)
{
    // A new name may not hold "&" either: a group is found by its menu item's caption without
    // "&", so the item of such a name would load, modify or delete another group, or none.
    // (A group of an older file that has one is still loaded by its name, as its default.)
    const QString n = Name.trimmed();
    if (holdsSectionBreaker(n) || n.contains(u'&'))
        return QStringLiteral("A megnevezésben nem állhat „[”, „]”, „=” vagy „&” jel, és sortörés sem: "
                              "ilyen néven a csoport nem tárolható. Kérem, adjon meg másik nevet.");
    return QString();
}

void TParametersINIClass::flush()
{
    if (!m_ini.isModified()) return;
    if (!m_folderRefused.isEmpty()) {
        m_ini = IniFile();
        m_lastWriteOk = false;
        m_lastWriteError = m_folderRefused;
        return;
    }
    // The folder of a company open read-only is not added to.
    if (!RefusedInCompanyFolder(m_fileName, TDataChange::RememberedFile)) mv::makeFolderPath(QFileInfo(m_fileName).absolutePath(), nullptr);
    m_lastWriteOk = m_ini.saveChangedKeys();
    // What could not be written is dropped, not kept for the next write: it would land there
    // later, out of the step it belonged to (a saved list's keys naming a file never written).
    if (!m_lastWriteOk) {
        const QString why = m_ini.errorString();
        m_ini.load(m_fileName);
        m_lastWriteError = why;
    }
}

void TParametersINIClass::clearWriteFailure()
{
    m_lastWriteOk = true;
    m_lastWriteError.clear();
}

QString TParametersINIClass::ReadGroupValue(const QString &Group, const QString &Key, const QString &Default) const
{
    return m_ini.readString(Group, Key, Default);
}

void TParametersINIClass::applyDefaultMark(const QString &Name, bool AsDefault)
{
    if (AsDefault)
        SetDefaultGroupName(Name);
    else if (DefaultGroupName().compare(Name, Qt::CaseInsensitive) == 0)
        SetDefaultGroupName(QString());
}

bool TParametersINIClass::SaveGroup(const QString &Name, bool AsDefault)
{
    if (!IsUsableGroupName(Name)) return false;
    clearWriteFailure();
    m_currentGroup = Name;
    if (OnBeforeSave) OnBeforeSave();
    applyDefaultMark(Name, AsDefault);
    flush();
    RefreshGroups();
    m_currentGroup = Name;
    return true;
}

bool TParametersINIClass::LoadGroup(const QString &Name, bool AsDefault)
{
    if (!IsUsableGroupName(Name)) return false;
    clearWriteFailure();
    m_currentGroup = Name;
    applyDefaultMark(Name, AsDefault);
    flush();
    RefreshGroups();
    m_currentGroup = Name;
    if (OnAfterLoad) OnAfterLoad();
    return true;
}

bool TParametersINIClass::DeleteGroup(const QString &Name)
{
    if (!IsUsableGroupName(Name)) return false;
    clearWriteFailure();
    m_currentGroup = Name;
    if (OnDelete) OnDelete();
    m_currentGroup.clear();
    m_ini.eraseSection(Name);
    if (DefaultGroupName().compare(Name, Qt::CaseInsensitive) == 0) SetDefaultGroupName(QString());
    flush();
    RefreshGroups();
    return true;
}

void TParametersINIClass::RefreshGroups()
{
    m_currentGroup.clear();
    m_groups.clear();
    for (const QString &s : m_ini.sections())
        if (!s.isEmpty() && s.compare(ReservedSection, Qt::CaseInsensitive) != 0) m_groups << s;
}

void TParametersINIClass::WriteValue(const QString &Key, const QString &Value)
{
    if (m_currentGroup.isEmpty()) return;
    m_ini.writeString(m_currentGroup, Key, Value);
    flush();
}

void TParametersINIClass::WriteValues(const QList<QPair<QString, QString>> &Values)
{
    if (m_currentGroup.isEmpty()) return;
    for (const auto &kv : Values)
        m_ini.writeString(m_currentGroup, kv.first, kv.second);
    flush();
}

void TParametersINIClass::ReadValue(const QString &Key, const QString &Default, QString &Value) const
{
    if (m_currentGroup.isEmpty()) return;
    Value = m_ini.readString(m_currentGroup, Key, Default);
}

QString TParametersINIClass::ReadValue(const QString &Key, const QString &Default, const QString &NoGroup) const
{
    QString v = NoGroup;
    ReadValue(Key, Default, v);
    return v;
}

void TParametersINIClass::SetDefaultGroupName(const QString &Name)
{
    if (Name.isEmpty())
        m_ini.deleteKey(ReservedSection, DefaultGroupKey);
    else
        m_ini.writeString(ReservedSection, DefaultGroupKey, Name);
    flush();
}

QString TParametersINIClass::DefaultGroupName() const
{
    return m_ini.readString(ReservedSection, DefaultGroupKey);
}

bool TParametersINIClass::LoadDefaultGroup()
{
    const QString name = DefaultGroupName().trimmed();
    if (name.isEmpty()) return false;
    return LoadGroup(name, true);
}

void TParametersINIClass::ReplaceCurrentGroup(const QList<QPair<QString, QString>> &Values)
{
    if (m_currentGroup.isEmpty()) return;
    // One step: the erasure and the keys are written together.
    m_ini.eraseSection(m_currentGroup);
    for (const auto &kv : Values) m_ini.writeString(m_currentGroup, kv.first, kv.second);
    flush();
}

QString TParametersINIClass::FindGroup(const QString &Name) const
{
    for (const QString &g : m_groups)
        if (g.compare(Name.trimmed(), Qt::CaseInsensitive) == 0) return g;
    return QString();
}

// ---- Menu logic ---------------------------------------------------------------------------

TParametersGroupMenu::TParametersGroupMenu(const QString &FileName, const QString &SaveCaption_)
    : TParametersINIClass(FileName)
    , SaveCaption(SaveCaption_.isEmpty() ? QStringLiteral("Paraméterek mentése...") : SaveCaption_)
{
}

QList<TParametersGroupMenu::MenuEntry> TParametersGroupMenu::MenuEntries() const
{
    QList<MenuEntry> entries;
    const QString def = DefaultGroupName();
    for (int i = 0; i < Groups().size(); ++i) {
        const QString &g = Groups()[i];
        if (!HiddenGroup.isEmpty() && g.compare(HiddenGroup, Qt::CaseInsensitive) == 0) continue;
        entries.append({g, i + 1, g.compare(def, Qt::CaseInsensitive) == 0, false});
    }
    if (Groups().size() <= MaxGroupsWithSaveItem) {
        entries.append({QString(), 0, false, true});
        entries.append({SaveCaption, -1, false, false});
    }
    return entries;
}

QString TParametersGroupMenu::SaveAsNew(const QString &Name, bool AsDefault)
{
    const QString base = Name.trimmed();
    if (!IsUsableGroupName(base) || !GroupNameRefusal(base).isEmpty()) return QString();
    QString name = base;
    for (int n = 1; !FindGroup(name).isEmpty(); ++n) {
        if (n > MaxDuplicateSuffix) return QString();
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    }
    Operation = OpSaveNew;
    SaveGroup(name, false);
    Saved = true;
    Operation = OpNone;
    if (AsDefault && !NoDefault) SetDefaultGroupName(name);
    RefreshGroups();
    m_currentGroup = name;
    return name;
}

bool TParametersGroupMenu::RunGroupAction(const QString &Caption, GroupAction Action, bool AsDefault)
{
    const QString name = QString(Caption).remove(u'&').trimmed();
    if (name.isEmpty()) return false;
    if (NoDefault) AsDefault = false;
    bool done = false;
    switch (Action) {
    case ActionLoad:
        if (ModifyOnly) return false;
        Operation = OpLoad;
        done = LoadGroup(name, AsDefault);
        break;
    case ActionModify:
        Operation = OpModify;
        done = SaveGroup(name, AsDefault);
        Saved = Saved || done;
        break;
    case ActionDelete:
        Operation = OpDelete;
        done = DeleteGroup(name);
        break;
    }
    Operation = OpNone;
    return done;
}
