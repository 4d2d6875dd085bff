// Names written in the scripts and languages an exchange file may carry, each with what its
// reading must be when it is the file's only text beyond ASCII, worked by hand from the bytes:
// only what Hungarian text writes decides a reading; anything else leaves the file to be asked
// about. Beside Hungarian text, and behind a byte-order mark, every one is read as written.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace scripttexts {

// How the text of a file is written down.
enum class Writing { Utf8, Utf8WithMark, Windows1250 };

struct Script {
    const char *name;
    QString text;
    bool utf8Sure;      // written in UTF-8 alone, its one reading is sure
    bool in1250;        // the code page can hold it
    bool windows1250Sure;   // written in the code page alone, its one reading is sure
};

// The Hungarian text written beside a script's text.
inline QString hungarianText() { return QStringLiteral("Gyümölcs, Árvíztűrő Kft."); }

inline QList<Script> scripts()
{
    return {
        // UTF-8: Á is C3 81, and 81h is no character of the code page: UTF-8 is the only reading.
        // Code page: Á (C1) starts no UTF-8 character.
        {"Hungarian", QStringLiteral("Árvíztűrő Kft."), true, true, true},
        // UTF-8: ä (C3 A4) and ß (C3 9F) are "Ă¤", "Ăź" in the code page: no Hungarian letter, so
        // nothing decides. Code page: ä (E4) before "r" is no UTF-8.
        {"German", QStringLiteral("Gärtnerei Weiß GmbH"), false, true, true},
        // UTF-8: Č (C4 8C), Š (C5 A0) decide nothing. Code page: Č, Š are C8 8A, which UTF-8 reads
        // as "Ȋ", a letter too: nothing decides.
        {"Czech", QStringLiteral("ČŠOB Kft."), false, true, false},
        // UTF-8: ň is C5 88, and 88h is no character of the code page. Code page: Ľ (BC) starts
        // no UTF-8 character.
        {"Slovak", QStringLiteral("Ľubovňa s.r.o."), true, true, true},
        // UTF-8: Ł is C5 81 (81h: none of the code page). Code page: Ż (AF) starts none.
        {"Polish", QStringLiteral("Żubr Łąka Sp. z o.o."), true, true, true},
        // Capitals before signs. UTF-8: the dash (E2 80 93) reads "â€“" in the code page, which
        // no text holds: UTF-8. Code page: ĂŞ (C3 AA) and Ă– (C3 96) read "ê" and "Ö" in UTF-8,
        // and a capital before a dash may be text: nothing decides.
        {"Romanian", QStringLiteral("PĂŞUNEA MARĂ– SRL"), true, true, false},
        // UTF-8 without its mark, each of the following reads as letters in the code page too
        // ("Î©mega", "ĐźĐµŃ‚Ń€ĐľĐ˛", "×©×ś×•×ť", "Ů…Ř­Ů…ŘŻ", "Ô±Ö€ŐˇŐ´", "ćť±äş¬"): nothing decides.
        {"Greek", QStringLiteral("Ωmega Hellas Kft."), false, false, false},
        {"Cyrillic", QStringLiteral("Петров ООО"), false, false, false},
        {"Hebrew", QStringLiteral("שלום Kft."), false, false, false},
        {"Arabic", QStringLiteral("محمد Kft."), false, false, false},
        {"Armenian", QStringLiteral("Արամ Kft."), false, false, false},
        {"CJK", QStringLiteral("東京商事 Kft."), false, false, false},
    };
}

// Whether a file whose non-ASCII text is `script`'s (and Hungarian text too when `beside`),
// written so, has one sure reading; false: it is asked about, or refused unattended.
inline bool sure(const Script &script, Writing writing, bool beside)
{
    if (writing == Writing::Utf8WithMark || beside) return true;
    return writing == Writing::Utf8 ? script.utf8Sure : script.windows1250Sure;
}

inline const char *writingName(Writing writing)
{
    switch (writing) {
    case Writing::Utf8: return "UTF-8";
    case Writing::Utf8WithMark: return "UTF-8 with its mark";
    case Writing::Windows1250: return "1250";
    }
    return "";
}

// The writings a script's file is made in.
inline QList<Writing> writingsOf(const Script &script)
{
    QList<Writing> out{Writing::Utf8, Writing::Utf8WithMark};
    if (script.in1250) out << Writing::Windows1250;
    return out;
}

} // namespace scripttexts
