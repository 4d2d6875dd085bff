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
    // Adds a text that is not empty and not added before; returns its number (the count of
    // texts added before it).
    int add(const QString &text);
    int count() const { return int(m_texts.size()); }
    const QString &text(int number) const { return m_texts[size_t(number)]; }

    // Appends to `found` the number of every text that occurs in `line`, each once, in no
    // particular order.
    void find(QStringView line, std::vector<int> &found);

private:
    struct Group {
        std::vector<int> texts;   // numbers of the texts it holds, in the order of the texts
        // Per node (0 is the root): its fail link, the nearest node on the fail chain that
        // ends a text (0 when none) and the text that ends at the node (-1 when none).
        std::vector<int> fail, nextEnd, textAt;
        // The children of node n are the edges firstEdge[n] .. firstEdge[n + 1] - 1, rising
        // by character. The root's children for the most common characters are also in a
        // table (-1 where there is none), as most characters of a line are read at the root.
        std::vector<int> firstEdge, edgeChild;
        std::vector<char16_t> edgeChar;
        std::vector<int> rootChild;

        void build(const std::vector<QString> &all);
        int child(int node, char16_t c) const;
        int step(int node, char16_t c) const;
    };

    std::vector<QString> m_texts;
    std::vector<Group> m_groups;        // sizes falling, each a power of two
    std::vector<std::uint32_t> m_seen;  // per text: the walk that found it last
    std::uint32_t m_walk = 0;
};
