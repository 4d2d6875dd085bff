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

struct TTextFinder::Group {
    // A node of the trie; what a walk reads of a node lies together.
    struct Node {
        int firstEdge;   // its children are the edges firstEdge .. next node's firstEdge - 1
        int fail;        // the longest proper suffix that is a node too
        int nextEnd;     // the nearest node on the fail chain that ends a text (0 when none)
        int textAt;      // the text that ends here (-1 when none)
    };
    struct Edge {
        char16_t c;
        int child;
    };

    std::vector<int> texts;   // numbers of the texts it holds, in the order of the texts
    // Breadth first (0 is the root), so the nodes near the root, which a walk reads most, lie
    // together; one more node at the end closes the last node's edges. A node's edges rise by
    // character.
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    // In a larger group the root's children for the most common characters are also in a
    // table (-1 where there is none), as most characters of a line are read at the root.
    std::vector<int> rootChild;

    void build(const std::vector<QString> &all);
    int child(int node, char16_t c) const;
    int step(int node, char16_t c) const;
};

TTextFinder::TTextFinder() = default;
TTextFinder::~TTextFinder() = default;

inline int TTextFinder::Group::child(int node, char16_t c) const
{
    if (node == 0 && c < RootTableChars && !rootChild.empty()) return rootChild[c];
    const Edge *first = edges.data() + nodes[size_t(node)].firstEdge;
    const Edge *last = edges.data() + nodes[size_t(node) + 1].firstEdge;
    const Edge *it = std::lower_bound(first, last, c, [](const Edge &e, char16_t v) { return e.c < v; });
    return it != last && it->c == c ? it->child : -1;
}

inline int TTextFinder::Group::step(int node, char16_t c) const
{
    for (;;) {
        const int next = child(node, c);
        if (next >= 0) return next;
        if (node == 0) return 0;
        node = nodes[size_t(node)].fail;
    }
}

void TTextFinder::Group::build(const std::vector<QString> &all)
{
    // The trie, from the texts in their order: a node's child for a character, when there is
    // one already, is the child made last. Nodes are numbered here as they are made.
    std::vector<int> parent{0}, lastChild{-1}, endsText{-1};
    std::vector<char16_t> via{0};
    for (const int t : texts) {
        int node = 0;
        for (const QChar qc : all[size_t(t)]) {
            const char16_t c = qc.unicode();
            const int last = lastChild[size_t(node)];
            if (last >= 0 && via[size_t(last)] == c) {
                node = last;
                continue;
            }
            const int made = int(parent.size());
            parent.push_back(node);
            via.push_back(c);
            lastChild.push_back(-1);
            endsText.push_back(-1);
            lastChild[size_t(node)] = made;
            node = made;
        }
        endsText[size_t(node)] = t;
    }

    // Each node's children, rising by character (the order they were made in).
    const size_t count = parent.size();
    std::vector<int> firstChild(count + 1, 0), children(count - 1);
    for (size_t v = 1; v < count; ++v) ++firstChild[size_t(parent[v]) + 1];
    for (size_t n = 0; n < count; ++n) firstChild[n + 1] += firstChild[n];
    {
        std::vector<int> filled(firstChild.begin(), firstChild.end() - 1);
        for (size_t v = 1; v < count; ++v) children[size_t(filled[size_t(parent[v])]++)] = int(v);
    }

    // Numbered again breadth first, with the edges in that order.
    std::vector<int> order{0};   // made number of each node, breadth first
    order.reserve(count);
    nodes.assign(count + 1, Node{0, 0, 0, -1});
    edges.clear();
    edges.reserve(count - 1);
    for (size_t head = 0; head < order.size(); ++head) {
        const int made = order[head];
        nodes[head].firstEdge = int(edges.size());
        nodes[head].textAt = endsText[size_t(made)];
        for (int k = firstChild[size_t(made)]; k < firstChild[size_t(made) + 1]; ++k) {
            const int c = children[size_t(k)];
            edges.push_back({via[size_t(c)], int(order.size())});
            order.push_back(c);
        }
    }
    nodes[count].firstEdge = int(edges.size());

    // A small group's root is searched among its few edges.
    rootChild.clear();
    if (texts.size() >= 32) {
        rootChild.assign(RootTableChars, -1);
        for (int e = nodes[0].firstEdge; e < nodes[1].firstEdge; ++e)
            if (edges[size_t(e)].c < RootTableChars) rootChild[edges[size_t(e)].c] = edges[size_t(e)].child;
    }

    // Fail links in the new order: a node's link is shorter than the node, so it is known by
    // the time the node is reached.
    for (size_t v = 0; v < count; ++v) {
        for (int e = nodes[v].firstEdge; e < nodes[v + 1].firstEdge; ++e) {
            const int w = edges[size_t(e)].child;
            const int f = v == 0 ? 0 : step(nodes[v].fail, edges[size_t(e)].c);
            nodes[size_t(w)].fail = f;
            nodes[size_t(w)].nextEnd = nodes[size_t(f)].textAt >= 0 ? f : nodes[size_t(f)].nextEnd;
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
            const Group::Node &here = g.nodes[size_t(node)];
            for (int at = here.textAt >= 0 ? node : here.nextEnd; at != 0; at = g.nodes[size_t(at)].nextEnd) {
                const int t = g.nodes[size_t(at)].textAt;
                if (m_seen[size_t(t)] == m_walk) break;
                m_seen[size_t(t)] = m_walk;
                found.push_back(t);
            }
        }
    }
}
