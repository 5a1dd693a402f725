// COST: construction, copying and the level-by-level comparison of weak-constraint
// costs.
#include "model/cost.h"

#include <algorithm>

COST::COST(unsigned count, Sum initial) : levelCount(count) {
    if (levelCount != 0) {
        sums = std::make_unique<Sum[]>(levelCount);
        std::fill(sums.get(), sums.get() + levelCount, initial);
    }
}

COST::COST(const COST& other) : levelCount(other.levelCount) {
    if (levelCount != 0) {
        sums = std::make_unique<Sum[]>(levelCount);
        std::copy(other.sums.get(), other.sums.get() + levelCount, sums.get());
    }
}

COST& COST::operator=(const COST& other) {
    if (this == &other)
        return *this;
    sums.reset();
    levelCount = other.levelCount;
    if (levelCount != 0) {
        sums = std::make_unique<Sum[]>(levelCount);
        std::copy(other.sums.get(), other.sums.get() + levelCount, sums.get());
    }
    return *this;
}

bool COST::operator>(const COST& other) const {
    for (unsigned level = std::max(levelCount, other.levelCount); level-- > 0;) {
        Sum mine = level < levelCount ? sums[level] : 0;
        Sum theirs = level < other.levelCount ? other.sums[level] : 0;
        if (mine != theirs)
            return mine > theirs;
    }
    return false;
}
