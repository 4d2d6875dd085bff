/*
 * Moves record fields to and from an IniFile and decides which of them need saving. The reader
 * hands each field's current value to the IniFile as the fallback. The writer turns a field into
 * text, compares that with the baseline, and puts a differing one into the IniFile and into
 * m_written. The fields must be visited before save(), which moves m_written into the baseline
 * only after the file was written.
 */
#include "shell/inirecord.h"

#include "platform/textcut.h"
#include "shell/conversions.h"

namespace {
// Widths count characters as the database's fields do; a cut never splits one.
QString cut(const IniKey &key, const QString &text)
{
    return key.width > 0 && text.size() > key.width ? mv::cutToWidth(text, key.width) : text;
}
} // namespace

QString IniFieldText(const IniKey &, int value) { return QString::number(value); }
QString IniFieldText(const IniKey &, bool value) { return BoolToText(value); }
QString IniFieldText(const IniKey &key, const QString &value) { return cut(key, value); }
QString IniFieldText(const IniKey &, const QDate &value) { return IniFile::formatDate(value); }

QString IniBaselineName(const QString &section, const QString &key) { return section + u'/' + key; }

// ---- Reading ----------------------------------------------------------------------------

void IniFieldReader::operator()(const IniKey &key, int &value) const
{
    if (key.loaded) value = m_ini.readInteger(key.section, key.name, value);
}

void IniFieldReader::operator()(const IniKey &key, bool &value) const
{
    if (key.loaded) value = m_ini.readBool(key.section, key.name, value);
}

void IniFieldReader::operator()(const IniKey &key, QString &value) const
{
    // The cut covers the fallback too, so a field already longer than the key's width is shortened
    // even when the key is missing.
    if (key.loaded) value = cut(key, m_ini.readString(key.section, key.name, value));
}

void IniFieldReader::operator()(const IniKey &key, QDate &value) const
{
    if (!key.loaded) return;
    if (!key.typedDate) {
        value = m_ini.readDate(key.section, key.name, value);
        return;
    }
    // As typed: every non-digit separates, a malformed date is 1980-01-01.
    const QString text = m_ini.readString(key.section, key.name);
    // Empty text keeps the field's value instead of being parsed as a date.
    if (!text.isEmpty()) value = TextToDate(text, false);
}

// ---- Writing ----------------------------------------------------------------------------

bool IniChangeWriter::changed(const IniKey &key, const QString &text)
{
    const QString name = IniBaselineName(key.section, key.name);
    const auto it = m_baseline.constFind(name);
    const bool same = it != m_baseline.constEnd() && *it == text;
    // With "30" in the baseline, a field of 30 is skipped and one of 31 is written;
    // m_alsoMissingKeys writes the 30 as well when the file lacks the key.
    if (same && !(m_alsoMissingKeys && !m_ini.valueExists(key.section, key.name))) return false;
    m_written.insert(name, text);
    return true;
}

void IniChangeWriter::operator()(const IniKey &key, int value)
{
    if (changed(key, IniFieldText(key, value))) m_ini.writeInteger(key.section, key.name, value);
}

void IniChangeWriter::operator()(const IniKey &key, bool value)
{
    if (changed(key, IniFieldText(key, value))) m_ini.writeBool(key.section, key.name, value);
}

void IniChangeWriter::operator()(const IniKey &key, const QString &value)
{
    // The cut text is both compared and written, so a difference beyond the width does not count
    // as a change.
    const QString text = IniFieldText(key, value);
    if (changed(key, text)) m_ini.writeString(key.section, key.name, text);
}

void IniChangeWriter::operator()(const IniKey &key, const QDate &value)
{
    if (changed(key, IniFieldText(key, value))) m_ini.writeDate(key.section, key.name, value);
}

bool IniChangeWriter::save(const IniFile::DiskCheck &check)
{
    // Nothing was noted as written, so this succeeds without touching the file or running the
    // check.
    if (m_written.isEmpty()) return true;
    if (!m_ini.saveChangedKeys(check)) return false;
    // Merged key by key, which keeps the baseline entries of fields that were not written.
    for (auto it = m_written.constBegin(); it != m_written.constEnd(); ++it) m_baseline.insert(it.key(), it.value());
    m_written.clear();
    return true;
}
