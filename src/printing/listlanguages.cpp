/*
 * Looks up a language by index and swaps the numbered tokens of a text for its texts;
 * TranslatedOrEmptyIn builds on TranslateIn, which relies on the bounds check in LanguageAt.
 */
#include "printing/listlanguages.h"

QString TListLanguages::Token(int n)
{
    return QStringLiteral("##%1##").arg(n, 4, 10, QLatin1Char('0'));
}

void TListLanguages::Assign(const TListLanguages &Source)
{
    if (&Source == this) return;
    m_languages = Source.m_languages;
    CurrentLanguageIndex = Source.CurrentLanguageIndex;
}

int TListLanguages::AddLanguage(const QString &Name)
{
    // Growing the vector may move its entries, so a pointer from an earlier LanguageAt call must
    // be fetched again.
    m_languages.push_back({Name.left(MaxNameLength), {}});
    return int(m_languages.size()) - 1;
}

void TListLanguages::DeleteLanguage(int Index)
{
    // Later languages move down one index.
    if (Index >= 0 && Index < LanguageCount()) m_languages.erase(m_languages.begin() + Index);
}

TListLanguages::Language *TListLanguages::LanguageAt(int Index)
{
    return Index >= 0 && Index < LanguageCount() ? &m_languages[Index] : nullptr;
}

const TListLanguages::Language *TListLanguages::LanguageAt(int Index) const
{
    return Index >= 0 && Index < LanguageCount() ? &m_languages[Index] : nullptr;
}

QString TListLanguages::TranslateIn(const QString &Text, int LanguageIndex, int Offset) const
{
    const Language *lang = LanguageAt(LanguageIndex);
    if (!lang) return Text;
    QString result = Text;
    const int count = int(lang->Texts.size());
    for (int i = 1; i <= count; ++i) {
        const int textNo = Offset + i;
        // With 5 texts and Offset 2, tokens 1 to 3 take texts 3 to 5; with Offset -2 the first two
        // rounds are skipped, hence no break.
        if (textNo < 1 || textNo > count) continue;
        if (!result.contains(u"##")) break;
        result.replace(Token(i), lang->Texts[textNo - 1]);
    }
    return result;
}

QString TListLanguages::TranslatedOrEmptyIn(const QString &Text, int LanguageIndex, int Offset) const
{
    const QString t = TranslateIn(Text, LanguageIndex, Offset);
    // A text replaced by itself also counts as untranslated.
    return t == Text ? QString() : t;
}
