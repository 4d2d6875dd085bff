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

class TParametersINIClass {
public:
    static inline const QString ReservedSection = QStringLiteral("BelsoParameter");
    static inline const QString DefaultGroupKey = QStringLiteral("DefaultGroupName");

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
    // is set (AsDefault) or removed when it named this group; the file is written. False, with
    // nothing done, for a name that is not usable.
    virtual bool SaveGroup(const QString &Name, bool AsDefault);
    // CurrentGroup := Name; the default mark as in SaveGroup; OnAfterLoad (the owner reads with
    // ReadValue). False, with nothing done, for a name that is not usable.
    virtual bool LoadGroup(const QString &Name, bool AsDefault);
    // OnDelete, then the section is erased and a default mark naming it removed.
    virtual bool DeleteGroup(const QString &Name);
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
    void flush();
    void clearWriteFailure();

    QString m_currentGroup;

private:
    IniFile m_ini;
    QString m_fileName;
    QStringList m_groups;
    bool m_lastWriteOk = true;
    QString m_lastWriteError;
    // Why the file's folder is refused (a link); empty when it is not.
    QString m_folderRefused;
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
    // existing name gets the first free " (1)", " (2)" ... suffix, none beyond 99. Then
    // Operation 2 during the save, Saved set, and the default mark when AsDefault (unless
    // NoDefault). The name the group was saved under, empty when nothing was saved.
    QString SaveAsNew(const QString &Name, bool AsDefault);
    // What the group dialog runs on OK: load (Operation 1), modify (Operation 3, Saved set) or
    // delete (Operation 4). The name is the menu caption without "&", trimmed. False when
    // nothing ran.
    bool RunGroupAction(const QString &Caption, GroupAction Action, bool AsDefault);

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
