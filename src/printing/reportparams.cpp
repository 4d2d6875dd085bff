#include "printing/reportparams.h"
#include "platform/folderhandle.h"

#include "data/writeoperation.h"
#include "platform/userfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

TParametersINIClass::TParametersINIClass(const QString &FileName)
    : m_fileName(FileName)
{
    readFile();
    RefreshGroups();
}

void TParametersINIClass::readFile()
{
    const QString folder = QFileInfo(m_fileName).absolutePath();
    if (mv::entryKind(folder) == mv::EntryKind::Link) {
        // Neither read nor written, nor a folder made through it.
        m_folderRefused = QStringLiteral("A(z) %1 helyén hivatkozás áll, nem mappa.").arg(QDir::toNativeSeparators(folder));
        m_ini = IniFile();
        return;
    }
    // Reading makes nothing: the folder is made by the first write.
    m_ini.setLinksRefused(true);
    m_ini.load(m_fileName);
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

QString TParameterGroupState::identity() const
{
    for (const auto &kv : values)
        if (kv.first == TParametersINIClass::IdentityKey) return kv.second;
    return QString();
}

TParameterGroupState TParametersINIClass::GroupStateIn(const IniFile &Ini, const QString &Name)
{
    TParameterGroupState state;
    if (Name.trimmed().isEmpty() || !Ini.sectionExists(Name)) return state;
    state.exists = true;
    for (const QString &key : Ini.keys(Name)) state.values.append({key.toUpper(), Ini.readString(Name, key)});
    return state;
}

TParameterGroupState TParametersINIClass::GroupState(const QString &Name) const { return GroupStateIn(m_ini, Name); }

TParameterGroupState TParametersINIClass::SeenState(const QString &Name) const
{
    const QString name = QString(Name).remove(u'&').trimmed();
    if (!m_rememberedName.isEmpty() && m_rememberedName.compare(name, Qt::CaseInsensitive) == 0) return m_remembered;
    return GroupState(name);
}

void TParametersINIClass::remember(const QString &Name)
{
    m_rememberedName = Name;
    m_remembered = GroupState(Name);
}

void TParametersINIClass::Reload()
{
    if (!m_folderRefused.isEmpty() || m_ini.isModified()) return;
    readFile();
    RefreshGroups();
}

namespace {

// A new random mark for a group's identity or a save.
QString freshMark()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

} // namespace

IniFile::DiskCheck TParametersINIClass::asSeen(const QString &Name, const TParameterGroupState *Seen, bool Erasing)
{
    return [this, Name, Erasing, seen = Seen ? std::optional<TParameterGroupState>(*Seen) : std::nullopt](const IniFile &onDisk) {
        const TParameterGroupState now = GroupStateIn(onDisk, Name);
        if (Erasing) m_lastErased = now;
        if (seen && now != *seen) {
            // A group gone was deleted; another one made under its name (its identity differs)
            // was deleted and made anew; one standing with its identity was changed. A group
            // asked about as new that stands now was saved by another desk.
            const QString what = ItemWord();
            if (!seen->exists)
                m_changedMeanwhile = QStringLiteral("(%1: %2 - a kérdés óta egy másik munkahelyen ilyen néven mentettek egyet; "
                                                    "nem változott semmi.)").arg(what, Name);
            else
                m_changedMeanwhile = ChangedSinceQuestionDetail(
                    what, Name, !now.exists ? mvdata::DataErrorKind::RowGone
                                : !seen->identity().isEmpty() && now.identity() != seen->identity() ? mvdata::DataErrorKind::RowRemade
                                                                                                    : mvdata::DataErrorKind::RowChanged);
            return false;
        }
        if (!Erasing && OnCheckSave) {
            const QString refusal = OnCheckSave(onDisk);
            if (!refusal.isEmpty()) {
                m_changedMeanwhile = refusal;
                return false;
            }
        }
        return true;
    };
}

void TParametersINIClass::flush(const IniFile::DiskCheck &check)
{
    if (m_flushHeld > 0 || !m_ini.isModified()) return;
    if (!m_folderRefused.isEmpty()) {
        m_ini = IniFile();
        m_lastWriteOk = false;
        m_lastWriteError = m_folderRefused;
        return;
    }
    // The folder of a company open read-only is not added to.
    if (!RefusedInCompanyFolder(m_fileName, TDataChange::RememberedFile)) mv::makeFolderPath(QFileInfo(m_fileName).absolutePath(), nullptr);
    m_lastWriteOk = m_ini.saveChangedKeys(check);
    // What could not be written is dropped, not kept for the next write: it would land there
    // later, out of the step it belonged to (a saved list's keys naming a file never written).
    // The groups are then as the file holds them now.
    if (!m_lastWriteOk) {
        const QString why = m_changedMeanwhile.isEmpty() ? m_ini.errorString() : m_changedMeanwhile;
        readFile();
        m_lastWriteError = why;
    }
}

void TParametersINIClass::clearWriteFailure()
{
    m_lastWriteOk = true;
    m_lastWriteError.clear();
    m_changedMeanwhile.clear();
    m_lastErased = TParameterGroupState();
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

bool TParametersINIClass::SaveGroup(const QString &Name, bool AsDefault) { return saveGroup(Name, AsDefault, nullptr); }

bool TParametersINIClass::SaveGroup(const QString &Name, bool AsDefault, const TParameterGroupState &Seen)
{
    return saveGroup(Name, AsDefault, &Seen);
}

bool TParametersINIClass::saveGroup(const QString &Name, bool AsDefault, const TParameterGroupState *Seen)
{
    if (!IsUsableGroupName(Name)) return false;
    clearWriteFailure();
    m_abandoned = false;
    // The group's identity as it was seen (a save over the group keeps it, even where the owner
    // rewrites the group whole); a new group, or one of an older file, gets one now.
    QString identity = Seen ? Seen->identity() : GroupState(Name).identity();
    if (identity.isEmpty()) identity = freshMark();
    m_currentGroup = Name;
    // Everything the save writes goes into the file in one write.
    ++m_flushHeld;
    if (OnBeforeSave) OnBeforeSave();
    if (!m_abandoned) {
        m_ini.writeString(Name, IdentityKey, identity);
        m_ini.writeString(Name, SaveMarkKey, freshMark());
        applyDefaultMark(Name, AsDefault);
    }
    --m_flushHeld;
    if (m_abandoned) {
        readFile();
        RefreshGroups();
        return false;
    }
    flush(asSeen(Name, Seen, false));
    RefreshGroups();
    if (!m_lastWriteOk) {
        if (!m_changedMeanwhile.isEmpty() && m_rememberedName.compare(Name, Qt::CaseInsensitive) == 0) m_rememberedName.clear();
        return false;
    }
    remember(Name);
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
    // What the owner reads now is what its user sees: a save over the group or its deletion
    // compares the file with this.
    remember(Name);
    m_currentGroup = Name;
    if (OnAfterLoad) OnAfterLoad();
    return true;
}

bool TParametersINIClass::DeleteGroup(const QString &Name) { return deleteGroup(Name, nullptr); }

bool TParametersINIClass::DeleteGroup(const QString &Name, const TParameterGroupState &Seen) { return deleteGroup(Name, &Seen); }

bool TParametersINIClass::deleteGroup(const QString &Name, const TParameterGroupState *Seen)
{
    if (!IsUsableGroupName(Name)) return false;
    clearWriteFailure();
    m_currentGroup = Name;
    if (OnDelete) OnDelete();
    m_currentGroup.clear();
    // The erasure and the default mark go in one write.
    ++m_flushHeld;
    m_ini.eraseSection(Name);
    if (DefaultGroupName().compare(Name, Qt::CaseInsensitive) == 0) SetDefaultGroupName(QString());
    --m_flushHeld;
    flush(asSeen(Name, Seen, true));
    RefreshGroups();
    if (m_rememberedName.compare(Name, Qt::CaseInsensitive) == 0) m_rememberedName.clear();
    return m_lastWriteOk || m_changedMeanwhile.isEmpty();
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
    // The name is made free against the groups the file holds now, not those read earlier.
    Reload();
    QString name = base;
    for (int n = 1; !FindGroup(name).isEmpty(); ++n) {
        if (n > MaxDuplicateSuffix) return QString();
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    }
    Operation = OpSaveNew;
    // A new group: none of its name may stand in the file when it is written.
    const bool saved = SaveGroup(name, AsDefault && !NoDefault, TParameterGroupState());
    Operation = OpNone;
    if (!saved) return QString();
    Saved = true;
    m_currentGroup = name;
    return name;
}

bool TParametersGroupMenu::RunGroupAction(const QString &Caption, GroupAction Action, bool AsDefault,
                                          const TParameterGroupState *Seen)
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
        done = SaveGroup(name, AsDefault, Seen ? *Seen : SeenState(name));
        Saved = Saved || done;
        break;
    case ActionDelete:
        Operation = OpDelete;
        done = DeleteGroup(name, Seen ? *Seen : SeenState(name));
        break;
    }
    Operation = OpNone;
    return done;
}
