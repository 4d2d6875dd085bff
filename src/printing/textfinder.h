#pragma once
// Which of many texts occur in a line, found in one walk over the line, for a set of texts that
// grows while lines are read (the REPLACE lines of a page add their search texts as the page is
// read). Texts are compared as written (with case), character by character as QString does.
//
// The texts are kept in groups of 1, 2, 4, ... texts, each group one automaton (a trie of its
// texts with fail links). A new text starts a group of one; two groups of one size are built
// again as one group of twice the size. So n texts of total length m cost O(m log n) to build,
// and a line of length k costs O(k log n) to walk, whatever the number of texts.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class TTextFinder {
public:
    TTextFinder();
    ~TTextFinder();
    TTextFinder(const TTextFinder &) = delete;
    TTextFinder &operator=(const TTextFinder &) = delete;

    // Adds a text that is not empty and not added before; returns its number (the count of
    // texts added before it).
    int add(const QString &text);
    int count() const { return int(m_texts.size()); }
    const QString &text(int number) const { return m_texts[size_t(number)]; }

    // Appends to `found` the number of every text that occurs in `line`, each once, in no
    // particular order.
    void find(QStringView line, std::vector<int> &found);

private:
    // One automaton over some of the texts (defined with the finder's code, where its steps
    // are inlined into the walk).
    struct Group;

    std::vector<QString> m_texts;
    std::vector<Group> m_groups;        // sizes falling, each a power of two
    std::vector<std::uint32_t> m_seen;  // per text: the walk that found it last
    std::uint32_t m_walk = 0;
};
