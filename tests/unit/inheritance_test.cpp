// Tests of the object argument: where it goes, and how the predicate's recorded arity
// follows it once per predicate, however many atoms get it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/inheritance.h"
#include "program_fixture.h"

namespace {

using InheritanceTest = ProgramFixture;

TEST_F(InheritanceTest, ObjectArgumentComesFirstAndRaisesTheArityOnce) {
  struct Case {
    const char* name;
    std::vector<TERM> args;
    const char* first;
    const char* second;
  };
  const std::vector<Case> cases = {
      {"inh_prop", {}, "inh_prop(o1)", "inh_prop(o2)"},
      {"inh_pair", {num(1), var(0)}, "inh_pair(o1,1,_0)", "inh_pair(o2,1,_0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ATOM a = atom(c.name, c.args), b = atom(c.name, c.args);
    const unsigned arity = a.getArity();
    addOIDParam(a, str("o1"));
    EXPECT_EQ(text(a), c.first);
    EXPECT_EQ(a.getArity(), arity + 1);
    // The second atom of the predicate finds the arity raised already.
    addOIDParam(b, str("o2"));
    EXPECT_EQ(text(b), c.second);
    EXPECT_EQ(b.getArity(), arity + 1);
  }
}

}  // namespace
