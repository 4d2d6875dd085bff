#pragma once
// Named text languages of a list. The fixed texts of a report template are written as numbered
// tokens "##0001##", "##0002##" ... (two "#", four zero-padded digits, two "#"); a language
// replaces token n by its text n (1-based). The report engine keeps one set for the texts of
// a list kind and one for the texts shared by every list, and hands both to the list printer.
#include <QString>
#include <QStringList>

#include <vector>

class TListLanguages {
public:
    struct Language {
        QString Name;        // at most 50 characters
        QStringList Texts;   // text n is Texts[n - 1]
    };

    static constexpr int MaxNameLength = 50;

    // The token of text number n: "##0025##" for 25.
    static QString Token(int n);

    // Replaces every own language with copies of the source's, and takes its current index.
    void Assign(const TListLanguages &Source);
    int LanguageCount() const { return int(m_languages.size()); }
    // Appends a language with the first 50 characters of Name and no texts; its index.
    int AddLanguage(const QString &Name);
    // Removes a language; nothing for an index outside the languages.
    void DeleteLanguage(int Index);
    // The language's entry for filling its texts; null outside the languages.
    Language *LanguageAt(int Index);
    const Language *LanguageAt(int Index) const;

    // Text with token i replaced by text Offset + i of the language, for every i from 1 to the
    // language's text count whose text exists, in increasing i (a replacement holding a higher
    // token is translated in a later round). Other tokens stay. Unchanged for an index outside
    // the languages.
    QString TranslateIn(const QString &Text, int LanguageIndex, int Offset = 0) const;
    QString Translate(const QString &Text, int Offset = 0) const
    {
        return TranslateIn(Text, CurrentLanguageIndex, Offset);
    }
    // The translation when it differs from Text, otherwise empty.
    QString TranslatedOrEmptyIn(const QString &Text, int LanguageIndex, int Offset = 0) const;
    QString TranslatedOrEmpty(const QString &Text, int Offset = 0) const
    {
        return TranslatedOrEmptyIn(Text, CurrentLanguageIndex, Offset);
    }

    int CurrentLanguageIndex = 0;

private:
    std::vector<Language> m_languages;
};
