#include "printing/textfinder.h"

#include <algorithm>
#include <iterator>

namespace {

// Characters below this reach the root's children through a table: the Latin letters with
// the Hungarian accented vowels, digits and punctuation of page lines.
constexpr char16_t RootTableChars = 0x180;

// Texts in the order of their characters (UTF-16 code units), which keeps the children of
// every trie node rising by character as the texts are put in.
bool textBefore(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

int TTextFinder::Group::child(int node, char16_t c) const
{
    if (node == 0 && c < RootTableChars) return rootChild[c];
    const auto first = edgeChar.begin() + firstEdge[size_t(node)];
    const auto last = edgeChar.begin() + firstEdge[size_t(node) + 1];
    const auto it = std::lower_bound(first, last, c);
    return it != last && *it == c ? edgeChild[size_t(it - edgeChar.begin())] : -1;
}

int TTextFinder::Group::step(int node, char16_t c) const
{
    for (;;) {
        const int next = child(node, c);
        if (next >= 0) return next;
        if (node == 0) return 0;
        node = fail[size_t(node)];
    }
}

void TTextFinder::Group::build(const std::vector<QString> &all)
{
    // The trie, from the texts in their order: a node's child for a character, when there is
    // one already, is the child made last.
    std::vector<int> parent{0}, lastChild{-1};
    std::vector<char16_t> via{0};
    textAt.assign(1, -1);
    for (const int t : texts) {
        int node = 0;
        for (const QChar qc : all[size_t(t)]) {
            const char16_t c = qc.unicode();
            const int last = lastChild[size_t(node)];
            if (last >= 0 && via[size_t(last)] == c) {
                node = last;
                continue;
            }
            const int made = int(textAt.size());
            textAt.push_back(-1);
            parent.push_back(node);
            via.push_back(c);
            lastChild.push_back(-1);
            lastChild[size_t(node)] = made;
            node = made;
        }
        textAt[size_t(node)] = t;
    }

    // The edges by parent node; nodes were made with their children rising by character.
    const size_t nodes = textAt.size();
    firstEdge.assign(nodes + 1, 0);
    for (size_t v = 1; v < nodes; ++v) ++firstEdge[size_t(parent[v]) + 1];
    for (size_t n = 0; n < nodes; ++n) firstEdge[n + 1] += firstEdge[n];
    edgeChild.assign(nodes - 1, 0);
    edgeChar.assign(nodes - 1, 0);
    std::vector<int> filled(firstEdge.begin(), firstEdge.end() - 1);
    for (size_t v = 1; v < nodes; ++v) {
        const int at = filled[size_t(parent[v])]++;
        edgeChild[size_t(at)] = int(v);
        edgeChar[size_t(at)] = via[v];
    }
    rootChild.assign(RootTableChars, -1);
    for (int e = firstEdge[0]; e < firstEdge[1]; ++e)
        if (edgeChar[size_t(e)] < RootTableChars) rootChild[edgeChar[size_t(e)]] = edgeChild[size_t(e)];

    // Fail links breadth first: a node's link is shorter than the node, so it is known by the
    // time the node is reached.
    fail.assign(nodes, 0);
    nextEnd.assign(nodes, 0);
    std::vector<int> queue{0};
    queue.reserve(nodes);
    for (size_t head = 0; head < queue.size(); ++head) {
        const int n = queue[head];
        for (int e = firstEdge[size_t(n)]; e < firstEdge[size_t(n) + 1]; ++e) {
            const int v = edgeChild[size_t(e)];
            const int f = n == 0 ? 0 : step(fail[size_t(n)], edgeChar[size_t(e)]);
            fail[size_t(v)] = f;
            nextEnd[size_t(v)] = textAt[size_t(f)] >= 0 ? f : nextEnd[size_t(f)];
            queue.push_back(v);
        }
    }
}

int TTextFinder::add(const QString &text)
{
    const int number = int(m_texts.size());
    m_texts.push_back(text);
    m_seen.push_back(0);
    Group single;
    single.texts = {number};
    single.build(m_texts);
    m_groups.push_back(std::move(single));
    // Two groups of one size become one of twice the size.
    while (m_groups.size() >= 2 && m_groups[m_groups.size() - 2].texts.size() == m_groups.back().texts.size()) {
        Group last = std::move(m_groups.back());
        m_groups.pop_back();
        Group &merged = m_groups.back();
        std::vector<int> texts;
        texts.reserve(merged.texts.size() + last.texts.size());
        std::merge(merged.texts.begin(), merged.texts.end(), last.texts.begin(), last.texts.end(), std::back_inserter(texts),
                   [this](int a, int b) { return textBefore(m_texts[size_t(a)], m_texts[size_t(b)]); });
        merged.texts = std::move(texts);
        merged.build(m_texts);
    }
    return number;
}

void TTextFinder::find(QStringView line, std::vector<int> &found)
{
    if (++m_walk == 0) {   // the counter went round: forget every old mark
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_walk = 1;
    }
    for (const Group &g : m_groups) {
        int node = 0;
        for (const QChar qc : line) {
            node = g.step(node, qc.unicode());
            // Every text ending here lies on the chain of text ends from the node. A text met
            // already in this walk had its whole chain reported with it.
            for (int at = g.textAt[size_t(node)] >= 0 ? node : g.nextEnd[size_t(node)]; at != 0; at = g.nextEnd[size_t(at)]) {
                const int t = g.textAt[size_t(at)];
                if (m_seen[size_t(t)] == m_walk) break;
                m_seen[size_t(t)] = m_walk;
                found.push_back(t);
            }
        }
    }
}
