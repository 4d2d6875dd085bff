#pragma once
// Saved report parameters: named groups of values in one INI file, one section per group, one
// group optionally marked as default and loaded when the owner opens. The owner (a filter
// dialog, the list designer frame, the preview's saved lists) writes and reads its own values
// through two events; this class knows nothing of the values themselves.
//
// The section "BelsoParameter" is reserved (its key DefaultGroupName names the default group):
// it is never listed and never usable as a group name. A name that would break the file's
// layout ("[", "]", "=", a line break) is refused as well. The file is written after every
// change, so a crash loses nothing that was saved.
#include "platform/inifile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A group as it stands in its file: its keys (upper case) and values in the order written, or
// none. What a question about a group was asked on, and what a write compares with the file
// under its lock.
struct TParameterGroupState {
    bool exists = false;
    QList<QPair<QString, QString>> values;
    bool operator==(const TParameterGroupState &) const = default;
    // The group's identity: written when the group is made, kept by every save over it; empty
    // for a group of an older file until its next save.
    QString identity() const;
};

class TParametersINIClass {
public:
    static inline const QString ReservedSection = QStringLiteral("BelsoParameter");
    static inline const QString DefaultGroupKey = QStringLiteral("DefaultGroupName");
    // Keys every save writes into its group: the group's identity (made with the group, kept by
    // saves over it) and the save's own mark (new at every save), so a group deleted and made
    // again under its name, or saved again with the same values, is never taken for the one a
    // question was asked on.
    static inline const QString IdentityKey = QStringLiteral("CSOPORTAZON");
    static inline const QString SaveMarkKey = QStringLiteral("MENTESAZON");

    // Creates the file's folder when missing and reads the groups. A file that is a symbolic
    // link, or that lies in a folder that is one, is neither read nor written: the groups saved
    // would land wherever the link points, outside the program's folders (every save then
    // fails with LastWriteError naming the link).
    explicit TParametersINIClass(const QString &FileName);
    virtual ~TParametersINIClass() = default;

    // True for a trimmed, non-empty name that is not the reserved section and holds none of
    // "[", "]", "=", CR or LF.
    static bool IsUsableGroupName(const QString &Name);
    // Why a name the user typed cannot name a group, in his words: it holds "[", "]", "=" or a
    // line break, which the file cannot hold in a section's name, or "&", which the group's menu
    // item loses (a new group is not saved under such a name). Empty for any other name (an
    // empty or reserved one is refused without a word).
    static QString GroupNameRefusal(const QString &Name);

    // CurrentGroup := Name; OnBeforeSave (the owner writes with WriteValue); the default mark
    // is set (AsDefault) or removed when it named this group; the file is written once, with
    // everything the save wrote. False, with nothing done, for a name that is not usable, and
    // when the owner abandoned the save (AbandonSave), nothing written.
    virtual bool SaveGroup(const QString &Name, bool AsDefault);
    // The same only while the group stands in the file as `Seen` (a group not there: none of
    // that name may stand there), compared under the file's lock: otherwise nothing is written,
    // false, and ChangedMeanwhile() says what another desk did.
    bool SaveGroup(const QString &Name, bool AsDefault, const TParameterGroupState &Seen);
    // CurrentGroup := Name; the default mark as in SaveGroup; OnAfterLoad (the owner reads with
    // ReadValue). False, with nothing done, for a name that is not usable.
    virtual bool LoadGroup(const QString &Name, bool AsDefault);
    // OnDelete, then the section is erased and a default mark naming it removed.
    virtual bool DeleteGroup(const QString &Name);
    // The same only while the group stands in the file as `Seen`, compared under the file's
    // lock: a group changed, deleted, or deleted and made again meanwhile stays, false, and
    // ChangedMeanwhile() says so.
    bool DeleteGroup(const QString &Name, const TParameterGroupState &Seen);
    // The group as this object holds it (what its menu shows), or as it was loaded or saved
    // here last: what a question about the group is asked on.
    TParameterGroupState SeenState(const QString &Name) const;
    TParameterGroupState GroupState(const QString &Name) const;
    static TParameterGroupState GroupStateIn(const IniFile &Ini, const QString &Name);
    // The groups read again as the file holds them now (before a menu of them is shown).
    void Reload();
    // Called by OnBeforeSave: the save writes nothing.
    void AbandonSave() { m_abandoned = true; }
    // When the last save or deletion was refused because another desk changed, deleted or made
    // the group since the question: the detail of message 9005 naming it; empty otherwise.
    QString ChangedMeanwhile() const { return m_changedMeanwhile; }
    // The group the last deletion erased, as the file held it under the lock.
    const TParameterGroupState &LastErased() const { return m_lastErased; }
    // A further check of a save, shown the file as it is under its lock (a saved list's file
    // name taken by another group meanwhile): a text refuses the save with it.
    std::function<QString(const IniFile &OnDisk)> OnCheckSave;
    // What the messages call a group ("Paraméterek", "Lista").
    virtual QString ItemWord() const { return QStringLiteral("Paraméterek"); }
    // CurrentGroup cleared; Groups := the sections of the file but the reserved one.
    virtual void RefreshGroups();

    // Into the current group's section (the file is written); nothing without a current group.
    void WriteValue(const QString &Key, const QString &Value);
    // Several keys and values so, the file written once.
    void WriteValues(const QList<QPair<QString, QString>> &Values);
    // The current group's value of Key, or Default when the key is missing; without a current
    // group Value is left as the caller initialised it.
    void ReadValue(const QString &Key, const QString &Default, QString &Value) const;
    // Convenience form: the value, Default when the key is missing, NoGroup without a group.
    QString ReadValue(const QString &Key, const QString &Default, const QString &NoGroup) const;

    void SetDefaultGroupName(const QString &Name);
    QString DefaultGroupName() const;
    // Loads the default group (as default); false when none is marked.
    bool LoadDefaultGroup();
    // The current group's section replaced by Values as a whole, the file written once: a
    // program reading the file meanwhile sees the old group or the new one, never a mix (the
    // list designer writes a layout so, and columns no longer shown leave no keys behind).
    void ReplaceCurrentGroup(const QList<QPair<QString, QString>> &Values);

    QString FileName() const { return m_fileName; }
    const QStringList &Groups() const { return m_groups; }
    QString CurrentGroup() const { return m_currentGroup; }
    // The group whose name equals Name without regard to case, or empty.
    QString FindGroup(const QString &Name) const;
    // False when a write of the last save, load or deletion could not be saved; what it would
    // have written is dropped (the groups are as on disk) and LastWriteError() says why.
    bool LastWriteOk() const { return m_lastWriteOk; }
    QString LastWriteError() const { return m_lastWriteError; }
    // Key of any group, without making it the current one.
    QString ReadGroupValue(const QString &Group, const QString &Key, const QString &Default = QString()) const;

    std::function<void()> OnDelete;
    std::function<void()> OnBeforeSave;
    std::function<void()> OnAfterLoad;

protected:
    void applyDefaultMark(const QString &Name, bool AsDefault);
    void flush(const IniFile::DiskCheck &check = {});
    void clearWriteFailure();
    bool saveGroup(const QString &Name, bool AsDefault, const TParameterGroupState *Seen);
    bool deleteGroup(const QString &Name, const TParameterGroupState *Seen);
    // The check of a write over `Name` as seen (none: no comparison), noting what it found.
    IniFile::DiskCheck asSeen(const QString &Name, const TParameterGroupState *Seen, bool Erasing);
    void remember(const QString &Name);
    // Reads the file, unless its folder is a link (then nothing is read and every write refused).
    void readFile();

    QString m_currentGroup;

private:
    IniFile m_ini;
    QString m_fileName;
    QStringList m_groups;
    bool m_lastWriteOk = true;
    QString m_lastWriteError;
    // Why the file's folder is refused (a link); empty when it is not.
    QString m_folderRefused;
    int m_flushHeld = 0;
    bool m_abandoned = false;
    QString m_changedMeanwhile;
    TParameterGroupState m_lastErased;
    // The group last loaded or saved here and how it stood then.
    QString m_rememberedName;
    TParameterGroupState m_remembered;
};

// The groups as a menu: what the popup menu shows and the operations its dialogs run, without
// widgets (TParametersPopupMenuClass adds the menu and the dialogs).
class TParametersGroupMenu : public TParametersINIClass {
public:
    enum Operations : quint8 { OpNone = 0, OpLoad = 1, OpSaveNew = 2, OpModify = 3, OpDelete = 4 };
    enum GroupAction { ActionLoad, ActionModify, ActionDelete };
    static constexpr int MaxGroupsWithSaveItem = 19;
    static constexpr int MaxDuplicateSuffix = 99;
    static constexpr int MaxNameLength = 30;

    struct MenuEntry {
        QString Caption;
        int Tag = 0;            // 1-based position in Groups, -1 for the save item, 0 separator
        bool IsDefault = false; // shown bold
        bool IsSeparator = false;
    };

    explicit TParametersGroupMenu(const QString &FileName, const QString &SaveCaption = QString());

    // One entry per group but HiddenGroup, in the order of Groups; with fewer than 20 groups a
    // separator and the save item follow.
    QList<MenuEntry> MenuEntries() const;

    // Saves the owner's values under a new name: trimmed; an unusable name saves nothing; an
    // existing name (in the file as it is now) gets the first free " (1)", " (2)" ... suffix,
    // none beyond 99; a group of the chosen name saved by another desk before the write
    // refuses it (ChangedMeanwhile()). Then
    // Operation 2 during the save, Saved set, and the default mark when AsDefault (unless
    // NoDefault). The name the group was saved under, empty when nothing was saved.
    QString SaveAsNew(const QString &Name, bool AsDefault);
    // What the group dialog runs on OK: load (Operation 1), modify (Operation 3, Saved set) or
    // delete (Operation 4). The name is the menu caption without "&", trimmed. False when
    // nothing ran. A modify or delete writes only while the group stands as `Seen` (by
    // default SeenState() now; see SaveGroup and DeleteGroup).
    bool RunGroupAction(const QString &Caption, GroupAction Action, bool AsDefault,
                        const TParameterGroupState *Seen = nullptr);
    QString ItemWord() const override { return GroupWord; }

    bool Saved = false;
    quint8 Operation = OpNone;
    bool ModifyOnly = false;
    bool NoDefault = false;
    QString HiddenGroup;
    QString SaveCaption;
    QString GroupWord = QStringLiteral("Paraméterek");
    QString HelpFile;
    int HelpContext = 0;
};
