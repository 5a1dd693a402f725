// COST: the cost of an interpretation, one sum of weak-constraint weights per level,
// compared from the highest level down.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>

class COST {
public:
    // Sums are 64 bits wide so that adding many 32-bit weights cannot wrap around and
    // make an exceeded total look small.
    using Sum = std::uint64_t;
    // A bound of this value leaves its level unbounded.
    static constexpr Sum NO_BOUND = UINT64_MAX;

    // Every one of the levelCount levels starts at initial (position L-1 is level L).
    COST(unsigned levelCount, Sum initial);
    COST(const COST& other);
    COST& operator=(const COST& other);
    ~COST() = default;

    // From the highest level down, the first level whose sums differ decides; equal
    // costs are not greater. A level missing on one side counts as 0.
    bool operator>(const COST& other) const;

    // Per-level sums, read and changed directly by their owners; null for 0 levels.
    std::unique_ptr<Sum[]> sums;
    unsigned levelCount;
};

// One sum in whole units, then "." and three digits of thousandths unless they are 0.
std::ostream& printCostSum(std::ostream& out, COST::Sum sum);

// "<", then per level "[" the sum in whole units, "." and three digits of thousandths
// unless they are 0, ":" and the level "]", the levels separated by ","; then ">".
std::ostream& operator<<(std::ostream& out, const COST& cost);
