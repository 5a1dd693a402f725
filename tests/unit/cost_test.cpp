// Tests of COST: the comparison from the highest level down, copying, and sums that
// exceed 32 bits.
#include <gtest/gtest.h>

#include "model/cost.h"

namespace {

COST makeCost(std::initializer_list<COST::Sum> perLevel) {
    COST cost(static_cast<unsigned>(perLevel.size()), 0);
    unsigned level = 0;
    for (COST::Sum sum : perLevel)
        cost.sums[level++] = sum;
    return cost;
}

TEST(Cost, HighestLevelDecidesFirst) {
    struct Case {
        std::initializer_list<COST::Sum> left, right;
        bool leftGreater, rightGreater;
    };
    const Case cases[] = {
        {{5000, 1000}, {0, 2000}, false, true},  // level 2 decides before level 1
        {{5000, 2000}, {0, 2000}, true, false},  // level 2 equal, level 1 decides
        {{7, 3, 9}, {7, 3, 9}, false, false},    // equal costs
        {{0xFFFFFFFFu, 0}, {0, 1}, false, true}, // no wrap, unsigned compare
    };
    for (const Case& c : cases) {
        COST left = makeCost(c.left), right = makeCost(c.right);
        EXPECT_EQ(left > right, c.leftGreater);
        EXPECT_EQ(right > left, c.rightGreater);
    }
}

TEST(Cost, ZeroLevels) {
    COST a(0, 0), b(0, 0);
    EXPECT_EQ(a.sums, nullptr);
    EXPECT_FALSE(a > b);
    COST copy(a);
    EXPECT_EQ(copy.levelCount, 0u);
    EXPECT_EQ(copy.sums, nullptr);
    // A level one side lacks counts as 0 instead of being read past the array.
    EXPECT_TRUE(COST(1, 5) > a);
    EXPECT_FALSE(a > COST(1, 5));
    EXPECT_FALSE(COST(2, 0) > a);
}

TEST(Cost, ConstructionFillsEveryLevel) {
    COST bound(3, COST::NO_BOUND);
    for (unsigned level = 0; level < 3; ++level)
        EXPECT_EQ(bound.sums[level], COST::NO_BOUND);
}

TEST(Cost, CopyAndAssignmentAreDeep) {
    COST source = makeCost({4000, 1000});
    COST target = makeCost({1, 2});
    target = source;
    EXPECT_FALSE(target > source);
    EXPECT_FALSE(source > target);
    EXPECT_NE(target.sums.get(), source.sums.get());

    COST copy(source);
    copy.sums[1] += 1;
    EXPECT_EQ(source.sums[1], 1000u);
    EXPECT_TRUE(copy > source);

    // Assignment takes the source's level count too.
    COST wider = makeCost({1, 2, 3});
    wider = source;
    EXPECT_EQ(wider.levelCount, 2u);
    COST empty(0, 0);
    wider = empty;
    EXPECT_EQ(wider.levelCount, 0u);
    EXPECT_EQ(wider.sums, nullptr);

    COST& self = source;
    source = self;
    EXPECT_EQ(source.sums[0], 4000u);
}

TEST(Cost, LargeTotalExceedsBound) {
    // Many weights whose total passes 2^32 must stay above a bound they exceed.
    COST bound(1, 2000);
    COST total(1, 0);
    for (int i = 0; i < 3; ++i)
        total.sums[0] += 0xFFFFFFFFu;
    EXPECT_TRUE(total > bound);
    EXPECT_FALSE(total > COST(1, COST::NO_BOUND));
}

} // namespace
