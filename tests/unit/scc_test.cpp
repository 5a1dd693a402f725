// Tests of the component search and the renumbering into dependency order: small graphs
// with known results, slots that are no node, a very long chain, and random graphs
// against a recursive reference search.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "model/scc.h"

namespace {

using Edges = std::vector<std::tuple<unsigned, unsigned, bool>>;

// Keeps the edges in recorded order, so a comparison checks when an edge was recorded as well as
// which edges there are.
Edges weakEdgesOf(const COMPONENT_FACTORY& factory) {
    Edges edges;
    for (const auto& e : factory.weakEdges)
        edges.emplace_back(e.from, e.to, e.treeEdge);
    return edges;
}

// Marks a slot that is no node, both in componentOf and in the result of makeNodeComponents.
constexpr unsigned NONE = COMPONENT_FACTORY::NO_COMPONENT;

TEST(Scc, ExampleTwoChains) {
    ADJACENCY_LIST graph{{1}, {}, {3}, {}};
    COMPONENT_FACTORY factory(4);
    // Constructing the search runs it; the factory holds the results afterwards.
    DEPGRAPH_SCC<> search(graph, factory);
    EXPECT_EQ(factory.componentCount, 4u);
    // Components are numbered as they close, so successors come first: 1 closes before 0, then 3
    // before 2.
    EXPECT_EQ(factory.componentOf, (std::vector<unsigned>{1, 0, 3, 2}));
    EXPECT_EQ(weakEdgesOf(factory), (Edges{{0, 1, true}, {2, 3, true}}));
    // The renumbering turns the order round so that a node precedes its successors. With 4
    // components, closing number 1 of node 0 becomes 2 and closing number 0 of node 1 becomes 3.
    EXPECT_EQ(factory.makeNodeComponents(), (std::vector<unsigned>{2, 3, 0, 1}));
}

TEST(Scc, CyclesFormOneComponent) {
    struct Case {
        ADJACENCY_LIST graph;
        std::vector<unsigned> components;
    };
    const Case cases[] = {
        {{{1}, {0}}, {0, 0}},
        {{{0}}, {0}},
        {{{1, 1}, {2}, {0, 0}}, {0, 0, 0}}, // duplicate successors change nothing
    };
    for (const Case& c : cases) {
        COMPONENT_FACTORY factory(static_cast<unsigned>(c.graph.size()));
        DEPGRAPH_SCC<> search(c.graph, factory);
        EXPECT_EQ(factory.componentCount, 1u);
        EXPECT_TRUE(factory.weakEdges.empty());
        EXPECT_EQ(factory.makeNodeComponents(), c.components);
    }
}

TEST(Scc, CrossEdgeRecordedOnlyBelowLowLink) {
    // 2 -> 1 is a cross edge to a closed component; recorded because 2's low link is
    // still its own number.
    ADJACENCY_LIST recorded{{1, 2}, {}, {1}};
    COMPONENT_FACTORY first(3);
    DEPGRAPH_SCC<> search1(recorded, first);
    EXPECT_EQ(first.componentOf, (std::vector<unsigned>{2, 0, 1}));
    EXPECT_EQ(weakEdgesOf(first), (Edges{{0, 1, true}, {2, 1, false}, {0, 2, true}}));
    EXPECT_EQ(first.makeNodeComponents(), (std::vector<unsigned>{0, 2, 1}));

    // Here 2 has already reached 0 on the stack, so 2 -> 1 is not recorded.
    ADJACENCY_LIST skipped{{1, 2}, {}, {0, 1}};
    COMPONENT_FACTORY second(3);
    DEPGRAPH_SCC<> search2(skipped, second);
    EXPECT_EQ(second.componentOf, (std::vector<unsigned>{1, 0, 1}));
    EXPECT_EQ(weakEdgesOf(second), (Edges{{0, 1, true}}));
    EXPECT_EQ(second.makeNodeComponents(), (std::vector<unsigned>{0, 1, 0}));
}

TEST(Scc, SlotsThatAreNoNode) {
    ADJACENCY_LIST graph{{}, {3}, {}, {}};
    COMPONENT_FACTORY factory(4, {false, true, false, true});
    DEPGRAPH_SCC<> search(graph, factory);
    EXPECT_EQ(factory.componentCount, 2u);
    EXPECT_EQ(factory.skippedSlots, 2u);
    // Slots 0 and 2 use up no component number, so the two real nodes still get 0 and 1.
    EXPECT_EQ(factory.componentOf, (std::vector<unsigned>{NONE, 1, NONE, 0}));
    EXPECT_EQ(factory.makeNodeComponents(), (std::vector<unsigned>{NONE, 0, NONE, 1}));
}

TEST(Scc, EmptyGraph) {
    ADJACENCY_LIST graph;
    COMPONENT_FACTORY factory(0);
    DEPGRAPH_SCC<> search(graph, factory);
    EXPECT_EQ(factory.componentCount, 0u);
    EXPECT_TRUE(factory.weakEdges.empty());
    EXPECT_TRUE(factory.makeNodeComponents().empty());
}

TEST(Scc, LongChainAndLongCycle) {
    // Long enough that a search using one call frame per node would risk overflowing the call
    // stack.
    const unsigned n = 500000;
    ADJACENCY_LIST chain(n);
    for (unsigned i = 0; i + 1 < n; ++i)
        chain[i].push_back(i + 1);
    COMPONENT_FACTORY factory(n);
    DEPGRAPH_SCC<> search(chain, factory);
    ASSERT_EQ(factory.componentCount, n);
    EXPECT_EQ(factory.componentOf[0], n - 1);
    EXPECT_EQ(factory.componentOf[n - 1], 0u);
    ASSERT_EQ(factory.weakEdges.size(), n - 1);
    // Tree edges are recorded when the successor's component closes, so the deepest edge comes
    // first.
    EXPECT_EQ(weakEdgesOf(factory).front(), std::make_tuple(n - 2, n - 1, true));
    std::vector<unsigned> components = factory.makeNodeComponents();
    for (unsigned i = 0; i < n; ++i)
        ASSERT_EQ(components[i], i) << "node " << i;

    // The back edge from the last node to 0 makes the chain one cycle. No component closes before
    // the start node's, so no weak edge is recorded.
    chain[n - 1].push_back(0);
    COMPONENT_FACTORY cycle(n);
    DEPGRAPH_SCC<> cycleSearch(chain, cycle);
    EXPECT_EQ(cycle.componentCount, 1u);
    EXPECT_TRUE(cycle.weakEdges.empty());
}

TEST(SccDeathTest, MalformedGraphIsAnInternalError) {
    ADJACENCY_LIST outOfRange{{5}};
    COMPONENT_FACTORY one(1);
    // Successor 5 does not exist in a graph of one slot. EXPECT_EXIT runs the statement in a child
    // process, so the factory here stays unused and can serve the second check.
    EXPECT_EXIT(DEPGRAPH_SCC<>(outOfRange, one), testing::ExitedWithCode(99),
                "internal error");
    // Here the graph has two slots but the factory was made for one.
    ADJACENCY_LIST twoSlots{{}, {}};
    EXPECT_EXIT(DEPGRAPH_SCC<>(twoSlots, one), testing::ExitedWithCode(99),
                "internal error");
}

// The search written recursively, step by step as the algorithm is usually stated.
struct Reference {
    // Both are references, so the graph and the flags must outlive this object.
    const ADJACENCY_LIST& graph;
    const std::vector<bool>& isNode;
    // A dfsNumber of 0 means not yet visited; real numbers start at 1 because the counter is
    // raised before use.
    std::vector<unsigned> dfsNumber, lowLink, componentOf;
    std::vector<bool> onStack;
    std::vector<unsigned> stack;
    Edges weak;
    // closed also counts the components of slots that are no node, and skipped counts those slots;
    // the difference gives the dense component numbers.
    unsigned counter = 0, closed = 0, skipped = 0;

    Reference(const ADJACENCY_LIST& g, const std::vector<bool>& nodes)
        : graph(g), isNode(nodes), dfsNumber(g.size()), lowLink(g.size()),
          componentOf(g.size(), NONE), onStack(g.size()) {
        for (unsigned v = 0; v < g.size(); ++v)
            if (dfsNumber[v] == 0)
                dfs(v);
    }

    // Returns true if v was the root of a component, which is now closed and popped. The caller
    // needs this to tell a tree edge between components from one inside a component.
    bool dfs(unsigned v) {
        dfsNumber[v] = lowLink[v] = ++counter;
        stack.push_back(v);
        onStack[v] = true;
        for (unsigned w : graph[v]) {
            if (dfsNumber[w] == 0) {
                if (dfs(w))
                    weak.emplace_back(v, w, true);
                // Has no effect if w has closed: its low link is then its own number, which is
                // higher than v's.
                lowLink[v] = std::min(lowLink[v], lowLink[w]);
            } else if (dfsNumber[w] >= dfsNumber[v]) {
            } else if (onStack[w]) {
                // w is an earlier slot still on the stack, so v belongs to a component that
                // reaches at least as far up as w.
                lowLink[v] = std::min(lowLink[v], dfsNumber[w]);
            } else if (dfsNumber[w] < lowLink[v]) {
                // w lies in a closed component. The edge is kept only while v's low link is above
                // w's number, so the outcome depends on the order of v's successors.
                weak.emplace_back(v, w, false);
            }
        }
        // v stays on the stack until the root of its component pops it.
        if (lowLink[v] != dfsNumber[v])
            return false;
        ++closed;
        unsigned w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack[w] = false;
            // With closed = 2 and skipped = 1 the number is 2 - 1 - 1 = 0. This relies on a slot
            // that is no node being alone in its component; otherwise the number would shift
            // during the popping.
            if (isNode[w])
                componentOf[w] = closed - 1 - skipped;
            else
                ++skipped;
        } while (w != v);
        return true;
    }
};

// Whether v can be reached from u.
bool reaches(const ADJACENCY_LIST& graph, unsigned u, unsigned v) {
    std::vector<bool> seen(graph.size());
    std::vector<unsigned> todo{u};
    // Marking a slot when it is pushed keeps it from being pushed twice, so cycles end. A slot
    // counts as reaching itself.
    seen[u] = true;
    while (!todo.empty()) {
        unsigned x = todo.back();
        todo.pop_back();
        if (x == v)
            return true;
        for (unsigned y : graph[x])
            if (!seen[y])
                seen[y] = true, todo.push_back(y);
    }
    return false;
}

TEST(Scc, RandomGraphsMatchReferenceAndRespectDependencies) {
    // The fixed seed gives the same graphs on each run, so a reported round can be reproduced.
    std::mt19937 random(20261221);
    for (int round = 0; round < 300; ++round) {
        unsigned slots = 1 + random() % 12;
        std::vector<bool> isNode(slots);
        for (unsigned i = 0; i < slots; ++i)
            isNode[i] = random() % 5 != 0;
        ADJACENCY_LIST graph(slots);
        // Up to two edges per slot are drawn; self-loops and duplicates can occur.
        unsigned edges = random() % (2 * slots + 1);
        for (unsigned e = 0; e < edges; ++e) {
            unsigned u = random() % slots, v = random() % slots;
            // Edges touching a slot that is no node are dropped, which keeps such slots isolated
            // as the reference's numbering requires.
            if (isNode[u] && isNode[v])
                graph[u].push_back(v);
        }

        COMPONENT_FACTORY factory(slots, isNode);
        DEPGRAPH_SCC<> search(graph, factory);
        Reference reference(graph, isNode);
        ASSERT_EQ(factory.componentOf, reference.componentOf) << "round " << round;
        ASSERT_EQ(weakEdgesOf(factory), reference.weak) << "round " << round;

        // The same graph as flat lists built from its edges, given from the last slot's
        // down (each slot's own in order): the same search.
        const SUCCESSOR_LISTS flat = SUCCESSOR_LISTS::fromEdges(slots, [&](auto&& edge) {
            // The test comes before the decrement, so the unsigned index stops correctly: 3 slots
            // give 2, 1, 0.
            for (unsigned u = slots; u-- > 0;)
                for (unsigned v : graph[u])
                    edge(u, v);
        });
        COMPONENT_FACTORY flatFactory(slots, isNode);
        DEPGRAPH_SCC<SUCCESSOR_LISTS> flatSearch(flat, flatFactory);
        ASSERT_EQ(flatFactory.componentOf, factory.componentOf) << "round " << round;
        ASSERT_EQ(weakEdgesOf(flatFactory), reference.weak) << "round " << round;

        std::vector<unsigned> components = factory.makeNodeComponents();
        for (unsigned u = 0; u < slots; ++u) {
            if (!isNode[u]) {
                EXPECT_EQ(components[u], NONE);
                continue;
            }
            ASSERT_LT(components[u], factory.componentCount);
            for (unsigned v = 0; v < slots; ++v) {
                if (!isNode[v])
                    continue;
                // Checks the definition directly, independent of either search: two nodes share a
                // component exactly when each reaches the other.
                bool same = reaches(graph, u, v) && reaches(graph, v, u);
                ASSERT_EQ(components[u] == components[v], same) << "round " << round;
                // One-way reachability must give the lower number to the node that reaches the
                // other; unconnected pairs may come in either order.
                if (!same && reaches(graph, u, v)) {
                    ASSERT_LT(components[u], components[v]) << "round " << round;
                }
            }
        }
    }
}

} // namespace
