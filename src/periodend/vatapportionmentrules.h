#pragma once
// The year rules of the VAT apportionment and of the retail average VAT, read from the data
// file Dat000K/KulonlegesAFA.txt of the data root: for each year and VAT regime the VAT types of
// the apportionment's two correction lines and the return rows that mark them, the VAT type of
// the retail average VAT line and the type of tax-stamped tobacco purchases. The rates of the
// rate classes come from the year rules' rate table (TEvAdatok).
#include <QList>
#include <QString>

#include <optional>

namespace periodend {

struct TSpecialVatRule {
    int Year = 0;
    bool EuRegime = false;
    int ApportionType1 = 0;      // the deductible correction (costs)
    int ApportionType2 = 0;      // the non-deductible correction (investments)
    QString ApportionRow1;       // carried by every apportionment line
    QString ApportionRow2;       // carried by the second line as well
    int ShopAverageType = 0;     // the retail average VAT line
    int TobaccoType = 0;         // tax-stamped tobacco purchases
};

class TSpecialVatRules {
public:
    // Dat000K/KulonlegesAFA.txt under the data root.
    static QString DefaultPath();
    // Reads the file; false (with the reason) when it cannot be read. Malformed lines are
    // skipped.
    bool Load(const QString &path, QString *error = nullptr);
    // Lines "year;H|EU;type1;type2;row1;row2;shop type;tobacco type"; "#" starts a comment.
    void LoadFromText(const QString &text);
    std::optional<TSpecialVatRule> Find(int year, bool euRegime) const;
    const QList<TSpecialVatRule> &Rules() const { return m_rules; }

private:
    QList<TSpecialVatRule> m_rules;
};

// The rules of the data root's file, read once per data root.
const TSpecialVatRules &SpecialVatRules();

} // namespace periodend
