#pragma once
// Year rules: the VAT-return row tree of each year (read from Dat000K/AFABevallasok.txt), the
// VAT rates of the rate classes by date, the year-dependent VAT types and return rows, and the
// test whether a date falls under the post-accession EU VAT rules.
#include "data/records/masterrecords.h"
#include "platform/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Parameters of a loaded row set (the key lines of the file).
struct TAFASorokRec {
    QString F, B, K, O, E, FIZ, LEV, EUPARTNER, AFA_L, AFA_M, AFA_S, CSOKKTETEL, ATVKOVTETEL,
        DOHALAP, DOHAFANELK, AOSSZ, TADOMERT;
    // The rows the EU listings take: community sales (0460) and acquisitions (0461), each
    // ordinary and of intermediary trade (K).
    QString EU0460, EU0461, EU0460K, EU0461K;
    QList<int> AFASZAZ;
    QStringList SOROKSZAZ;
};

// One node of the row tree: a row set (top level), a group or a VAT-return row.
struct VatRowNode {
    QString text;
    VatRowNode *parent = nullptr;
    std::vector<std::unique_ptr<VatRowNode>> children;

    // The text up to the first "." (the whole text when there is none).
    QString key() const;
};

// The row tree without widgets; list forms and choosers render it.
class VatRowTree {
public:
    void clear();
    bool isEmpty() const { return m_roots.empty(); }
    const std::vector<std::unique_ptr<VatRowNode>> &roots() const { return m_roots; }
    std::vector<std::unique_ptr<VatRowNode>> &roots() { return m_roots; }

    // Parses the file format: a node per line, its level the count of leading tabs/blanks.
    // Returns false with *error set on a level more than one deeper than the previous node.
    bool parse(const QStringList &lines, QString *error);
    // Sorts the nodes of every level by their text.
    void sortAll();
    // Pre-order walk: first child, else next sibling, else the next node of an ancestor.
    VatRowNode *first() const { return m_roots.empty() ? nullptr : m_roots.front().get(); }
    static VatRowNode *nextPreOrder(VatRowNode *node, const VatRowTree &tree);
    // Removes the node (with its subtree) and returns the node that now stands at its position
    // in pre-order, or nullptr.
    VatRowNode *removeNode(VatRowNode *node);

    VatRowNode *selected = nullptr;  // the chosen row (SelectKey)
    VatRowNode *cursor = nullptr;    // FirstVatRow/NextVatRow

private:
    std::vector<std::unique_ptr<VatRowNode>> m_roots;
};

class TEvAdatok {
public:
    TEvAdatok();
    ~TEvAdatok();

    // Loads the row set of Year (the EU one when EuRows) into Tree, takes the key lines out into
    // RowRec and selects the row whose text begins with SelectKey. Year 0 loads the whole file.
    void LoadVatRowTree(VatRowTree *Tree, int Year, const QString &SelectKey, bool EuRows, TAFASorokRec &RowRec);
    void LoadVatRows(int Year, bool EuRows, TAFASorokRec &RowRec);
    void FreeVatRows();
    VatRowTree *HiddenVatTree() const { return m_hidden.get(); }

    void GetVatRowText(int Ignored, const QString &Key, QString &Text) const;
    void GetVatRowParentText(int Ignored, const QString &Key, QString &Text) const;
    bool FirstVatRow(VatRowTree *Tree, QString &Text);
    bool NextVatRow(VatRowTree *Tree, QString &Text);

    // Rate of a class ('L' high, 'M' middle, any other low) as a percentage.
    // By year: 2003 and 2004 as they were; later years the rate in force on 31 December.
    Money GetVatRate(int Year, QChar RateClass) const;
    // The rate in force on a date (use this where the voucher's date is known).
    Money GetVatRateOn(const QDate &Date, QChar RateClass) const;

    void GetPartialDeductionRow(int Year, QString &Row) const;
    // VAT type codes of the year rules (0 = none).
    int ApportionVatTypeCode(int Year, bool EuRegime, bool Second) const;
    int ShopAverageReadVatTypeCode(int Year, bool EuRegime) const;
    int GetShopAverageVatTypeCode(int Year, bool EuRegime) const;
    void GetApportionRowCode1(int Year, bool EuRegime, QString &Row) const;
    void GetApportionRowCode2(int Year, bool EuRegime, QString &Row) const;
    int DefaultVatTypeCode(int Year, bool Sales, bool EuRegime, bool Foreign) const;

    // The VAT type record of the open company (EV;AFATIPUS); a cleared record carrying Year and
    // Code when Code is 0 or the type is missing. The data module's VAT-type table is left on
    // the row found.
    void ReadVatType(int Year, int Code, TAFATipusRecord &Rec) const;
    bool VatTypeExists(int Year, int Code) const;
    // The VAT types of the year rules: the apportionment correction line (first or second),
    // the line of the shop average VAT, the default type of a voucher line.
    void ReadApportionVatType(int Year, bool EuRegime, bool Second, TAFATipusRecord &Rec) const;
    void ReadShopAverageVatType(int Year, bool EuRegime, TAFATipusRecord &Rec) const;
    void ReadDefaultVatType(int Year, bool Sales, bool EuRegime, bool Foreign, TAFATipusRecord &Rec) const;

    // The company facts the EU test depends on: the EU tax number and the VAT filing
    // frequency of the company data (the data module sets them whenever it loads them).
    void SetCompanyVatRules(const QString &EuTaxNumber, int VatFrequency);
    bool IsEuVatRegime(const QDate &Date) const;

    // Where the row file lives; default DataRootPath() + "Dat000K/AFABevallasok.txt".
    QString RowFilePath() const;
    // Rates table (Dat000K/AFAKulcsok.txt: "YYYY-MM-DD;L;M;S" lines); built-in values when absent.
    void LoadRateTable();

private:
    struct RatePeriod { QDate from; int high, middle, low; };
    QList<RatePeriod> m_rates;
    bool m_ratesLoaded = false;
    std::unique_ptr<VatRowTree> m_hidden;
    QString m_euTaxNumber;
    int m_vatFrequency = 0;
    void ensureRates() const;
    bool findVatType(int Year, int Code, TAFATipusRecord &Rec) const;
};

// The year rules of the application, or this thread's own with the open company's EU facts
// (CompanyData()) when the application has none.
const TEvAdatok &CompanyYearRules();
