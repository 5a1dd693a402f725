// COMPONENT_FACTORY: set-up and the renumbering of the components found by the search
// into dependency order.
#include "model/scc.h"

#include <utility>

COMPONENT_FACTORY::COMPONENT_FACTORY(unsigned slots, std::vector<bool> nodes)
    : componentOf(slots, NO_COMPONENT), slotCount(slots), isNode(std::move(nodes)) {
    isNode.resize(slotCount, false);
}

COMPONENT_FACTORY::COMPONENT_FACTORY(unsigned slots)
    : COMPONENT_FACTORY(slots, std::vector<bool>(slots, true)) {}

SUCCESSOR_LISTS::SUCCESSOR_LISTS(const ADJACENCY_LIST& lists) : start(lists.size() + 1, 0) {
    for (std::size_t v = 0; v < lists.size(); ++v)
        start[v + 1] = start[v] + static_cast<unsigned>(lists[v].size());
    successors.reserve(start.back());
    for (const std::vector<unsigned>& list : lists)
        successors.insert(successors.end(), list.begin(), list.end());
}

std::vector<unsigned> COMPONENT_FACTORY::handOver() {
    std::vector<unsigned> result = std::move(componentOf);
    componentOf.clear();
    return result;
}

// The components are grouped into weakly connected groups (the weak edges taken as
// undirected). Components get positions group by group, in the order in which the search
// over the groups closes them and ascending within a group; the final number is
// n - 1 - position, which puts every component after the components it depends on.
std::vector<unsigned> COMPONENT_FACTORY::makeNodeComponents() {
    unsigned n = componentCount;
    if (n == 0)
        return handOver();

    const SUCCESSOR_LISTS undirected = SUCCESSOR_LISTS::fromEdges(n, [&](auto&& edge) {
        for (const WEAK_EDGE& weak : weakEdges) {
            if (!isNode[weak.from] || !isNode[weak.to])
                continue; // slots that are no node have no component to link
            unsigned a = componentOf[weak.from], b = componentOf[weak.to];
            edge(a, b);
            edge(b, a);
        }
    });
    COMPONENT_FACTORY groups(n);
    groups.keepWeakEdges = false;
    { DEPGRAPH_SCC<SUCCESSOR_LISTS> search(undirected, groups); }

    // Bucket the components by group, ascending within each, then number the buckets
    // in ascending group order.
    std::vector<unsigned> groupStart(groups.componentCount + 1, 0);
    for (unsigned c = 0; c < n; ++c)
        ++groupStart[groups.componentOf[c] + 1];
    for (unsigned g = 0; g < groups.componentCount; ++g)
        groupStart[g + 1] += groupStart[g];
    std::vector<unsigned> position(n);
    for (unsigned c = 0; c < n; ++c)
        position[c] = groupStart[groups.componentOf[c]]++;

    for (unsigned i = 0; i < slotCount; ++i)
        if (isNode[i])
            componentOf[i] = n - 1 - position[componentOf[i]];
    return handOver();
}
