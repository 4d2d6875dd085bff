#include "periodend/vatapportionmentrules.h"
#include "platform/userfile.h"

#include "platform/codepage.h"
#include "shell/appcontext.h"

#include <QFile>

namespace periodend {

QString TSpecialVatRules::DefaultPath() { return DataRootPath() + QStringLiteral("Dat000K/KulonlegesAFA.txt"); }

bool TSpecialVatRules::Load(const QString &path, QString *error)
{
    m_rules.clear();
    QByteArray bytes;
    // Kept in the data root: a link in the file's place is not read through.
    mv::UserFileOptions noLink;
    noLink.refuseLinks = true;
    const mv::UserFileResult read = mv::readUserFile(path, &bytes, noLink);
    if (!read.ok) {
        if (error) *error = read.error;
        return false;
    }
    LoadFromText(mv::decodeDetected(bytes));
    return true;
}

void TSpecialVatRules::LoadFromText(const QString &text)
{
    m_rules.clear();
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList p = line.split(u';');
        if (p.size() < 8) continue;
        TSpecialVatRule r;
        bool ok = false;
        r.Year = p[0].trimmed().toInt(&ok);
        const QString regime = p[1].trimmed().toUpper();
        if (!ok || (regime != u"H" && regime != u"EU")) continue;
        r.EuRegime = regime == u"EU";
        r.ApportionType1 = p[2].trimmed().toInt();
        r.ApportionType2 = p[3].trimmed().toInt();
        r.ApportionRow1 = p[4].trimmed();
        r.ApportionRow2 = p[5].trimmed();
        r.ShopAverageType = p[6].trimmed().toInt();
        r.TobaccoType = p[7].trimmed().toInt();
        m_rules.append(r);
    }
}

std::optional<TSpecialVatRule> TSpecialVatRules::Find(int year, bool euRegime) const
{
    for (const TSpecialVatRule &r : m_rules)
        if (r.Year == year && r.EuRegime == euRegime) return r;
    return std::nullopt;
}

const TSpecialVatRules &SpecialVatRules()
{
    static thread_local TSpecialVatRules rules;
    static thread_local QString loadedFrom;
    const QString path = TSpecialVatRules::DefaultPath();
    if (path != loadedFrom) {
        rules.Load(path);
        loadedFrom = path;
    }
    return rules;
}

} // namespace periodend
