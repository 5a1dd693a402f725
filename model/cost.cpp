// COST: construction, copying, the level-by-level comparison of weak-constraint costs and
// their printed form.
#include "model/cost.h"

#include <algorithm>
#include <iomanip>

// Holds one sum per level in an owned array that stays null for zero levels, copies it deeply,
// compares two costs from the top level down, and prints them through printCostSum.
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
    // Also leaves the array null when the source has no levels, since the block below is then
    // skipped.
    sums.reset();
    levelCount = other.levelCount;
    if (levelCount != 0) {
        sums = std::make_unique<Sum[]>(levelCount);
        std::copy(other.sums.get(), other.sums.get() + levelCount, sums.get());
    }
    return *this;
}

bool COST::operator>(const COST& other) const {
    // Testing before decrementing lets the unsigned index reach 0 and stop; sums {5000, 0} against
    // {9000} tie at index 1, then 5000 loses at index 0.
    for (unsigned level = std::max(levelCount, other.levelCount); level-- > 0;) {
        Sum mine = level < levelCount ? sums[level] : 0;
        Sum theirs = level < other.levelCount ? other.sums[level] : 0;
        if (mine != theirs)
            return mine > theirs;
    }
    return false;
}

std::ostream& printCostSum(std::ostream& out, COST::Sum sum) {
    out << sum / 1000;
    if (sum % 1000 != 0) {
        // The fill character persists on the stream, unlike the width, so it is put back
        // afterwards; zero padding makes 1050 print as 1.050.
        char fill = out.fill('0');
        out << '.' << std::setw(3) << sum % 1000;
        out.fill(fill);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const COST& cost) {
    out << '<';
    // Sums {1500, 3000} print as <[1.500:1],[3:2]>.
    for (unsigned level = 1; level <= cost.levelCount; ++level) {
        if (level > 1)
            out << ',';
        out << '[';
        printCostSum(out, cost.sums[level - 1]) << ':' << level << ']';
    }
    return out << '>';
}
