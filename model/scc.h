// Strongly connected components: the successor-list graph, the component search and
// the factory that collects the components and renumbers them into dependency order.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "driver/exit.h"

// One list of successor slots per slot; duplicates allowed, insertion order kept.
using ADJACENCY_LIST = std::vector<std::vector<unsigned>>;

// The same lists in one array, for a graph that is complete: the successors of slot v are
// entries [start[v], start[v + 1]).
class SUCCESSOR_LISTS {
public:
    SUCCESSOR_LISTS() = default;
    explicit SUCCESSOR_LISTS(const ADJACENCY_LIST& lists);
    // The lists of slots slots from the edges that forEachEdge passes to its argument as
    // (from, to), in the order it passes them; it is called twice (counting, then filling)
    // and must give the same edges both times.
    template <class FOR_EACH_EDGE>
    static SUCCESSOR_LISTS fromEdges(std::size_t slots, FOR_EACH_EDGE forEachEdge) {
        // start[v + 1] serves as v's fill position and ends as the start of v + 1.
        SUCCESSOR_LISTS lists;
        lists.start.assign(slots + 2, 0);
        forEachEdge([&](unsigned from, unsigned) { ++lists.start[from + 2]; });
        for (std::size_t v = 0; v < slots; ++v)
            lists.start[v + 2] += lists.start[v + 1];
        lists.successors.resize(lists.start[slots + 1]);
        forEachEdge([&](unsigned from, unsigned to) {
            lists.successors[lists.start[from + 1]++] = to;
        });
        lists.start.pop_back();
        return lists;
    }

    std::size_t size() const { return start.empty() ? 0 : start.size() - 1; }
    std::span<const unsigned> operator[](std::size_t v) const {
        return {successors.data() + start[v], start[v + 1] - start[v]};
    }

private:
    std::vector<unsigned> start;
    std::vector<unsigned> successors;
};

// Receives the components and the edges between different components (weak edges)
// that the search finds, and turns the closing order into the final numbering.
class COMPONENT_FACTORY {
public:
    struct WEAK_EDGE {
        unsigned from;
        unsigned to;
        bool treeEdge; // met as the tree edge into a component that just closed
    };
    // The component entry of a slot that is no node.
    static constexpr unsigned NO_COMPONENT = ~0u;

    // isNode has one entry per slot; a slot that is no node must have no edges.
    COMPONENT_FACTORY(unsigned slotCount, std::vector<bool> isNode);
    // Every slot is a node.
    explicit COMPONENT_FACTORY(unsigned slotCount);

    // Called by the search.
    void recordWeakEdge(unsigned from, unsigned to, bool treeEdge) {
        if (keepWeakEdges)
            weakEdges.push_back(WEAK_EDGE{from, to, treeEdge});
    }
    // Slot belongs to the closed-th component closed (counting from 1, slots that are no
    // node included); nodes get dense numbers in closing order.
    void closeSlot(unsigned slot, unsigned closed) {
        if (isNode[slot]) {
            unsigned number = closed - 1 - skippedSlots;
            componentOf[slot] = number;
            if (componentCount < number + 1)
                componentCount = number + 1;
        } else {
            componentOf[slot] = NO_COMPONENT;
            ++skippedSlots;
        }
    }

    // Renumbers componentOf so that every component comes after the components it
    // depends on, and hands the array over (componentOf is left empty).
    std::vector<unsigned> makeNodeComponents();

    std::vector<unsigned> componentOf; // per slot
    std::vector<WEAK_EDGE> weakEdges;  // in recording order
    // Off for a search that only wants the components (weakEdges then stays empty).
    bool keepWeakEdges = true;
    unsigned componentCount = 0;
    unsigned slotCount;
    std::vector<bool> isNode;
    unsigned skippedSlots = 0;

private:
    std::vector<unsigned> handOver();
};

// Tarjan's search over every slot of graph in ascending order; the constructor runs it
// and leaves the result in factory. It keeps its own stack of frames instead of
// recursing, so paths of any length are fine, and visits successors and records weak
// edges in the same order as the recursive formulation.
template <class GRAPH = ADJACENCY_LIST, class FACTORY = COMPONENT_FACTORY>
class DEPGRAPH_SCC {
public:
    DEPGRAPH_SCC(const GRAPH& graph, FACTORY& f)
        : factory(f), dfsNumber(graph.size(), 0), lowLink(graph.size(), 0),
          onStack(graph.size(), false) {
        if (graph.size() != factory.slotCount)
            InternalError("component search: graph and factory sizes differ");
        for (unsigned v = 0; v < graph.size(); ++v)
            if (dfsNumber[v] == 0)
                dfs(graph, v);
    }

private:
    // A visit: its node and the position of the next successor to look at (a position,
    // not an iterator, so that a frame is two words on paths of any length).
    struct Frame {
        unsigned node;
        unsigned next;
    };

    void enter(unsigned v) {
        ++counter;
        dfsNumber[v] = lowLink[v] = counter;
        stack.push_back(v);
        onStack[v] = true;
        frames.push_back(Frame{v, 0});
    }

    // Pops v's component off the stack when v is its root; returns whether it did.
    bool leave(unsigned v) {
        if (lowLink[v] != dfsNumber[v])
            return false;
        unsigned closed = ++closedCount;
        unsigned w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack[w] = false;
            factory.closeSlot(w, closed);
        } while (w != v);
        return true;
    }

    // Visits root and everything reachable from it that is not yet visited; returns
    // whether visiting root closed a component rooted at it.
    bool dfs(const GRAPH& graph, unsigned root) {
        enter(root);
        for (;;) {
            Frame& frame = frames.back();
            unsigned v = frame.node;
            const auto& successors = graph[v];
            if (frame.next < successors.size()) {
                unsigned w = successors[frame.next];
                ++frame.next;
                if (w >= graph.size())
                    InternalError("component search: successor out of range");
                if (dfsNumber[w] == 0) {
                    enter(w); // frame is invalid from here on
                } else if (dfsNumber[w] >= dfsNumber[v]) {
                    // forward edge or self loop: nothing to learn
                } else if (onStack[w]) {
                    if (dfsNumber[w] < lowLink[v])
                        lowLink[v] = dfsNumber[w];
                } else if (dfsNumber[w] < lowLink[v]) {
                    factory.recordWeakEdge(v, w, false);
                }
                continue;
            }
            bool closed = leave(v);
            frames.pop_back();
            if (frames.empty())
                return closed;
            unsigned parent = frames.back().node;
            if (closed)
                factory.recordWeakEdge(parent, v, true);
            if (lowLink[v] < lowLink[parent])
                lowLink[parent] = lowLink[v];
        }
    }

    unsigned closedCount = 0;
    FACTORY& factory;
    std::vector<unsigned> stack;
    unsigned counter = 0;
    std::vector<unsigned> dfsNumber; // 0 = not visited
    std::vector<unsigned> lowLink;
    std::vector<bool> onStack;
    std::vector<Frame> frames; // the active visits, innermost last
};
