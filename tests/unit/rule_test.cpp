// Tests of literals, bodies, heads, rules, constraints, weak constraints and programs: the
// positive/negative split, edits, deep copies, engine state and the listing forms.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/options.h"
#include "model/aggregate.h"
#include "model/conjunction.h"
#include "model/constraint.h"
#include "model/disjunction.h"
#include "model/gatom.h"
#include "model/literal.h"
#include "model/print_list.h"
#include "model/program.h"
#include "model/rule.h"

namespace {

using P = PREDICATE_NAMES;
using LIT = TLITERAL<ATOM>;
using GLIT = TLITERAL<GATOM>;
using BODY = TCONJUNCTION<LIT>;
using GBODY = TCONJUNCTION<GLIT>;
using HEAD = TDISJUNCTION<ATOM>;
using GHEAD = TDISJUNCTION<GATOM>;
using RULE = TRULE<ATOM, LIT>;
using GRULE = TRULE<GATOM, GLIT>;

// Variables have numbers instead of names, and _0 is how number 0 is printed.
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM num(int v) { return TERM(v, 0); }

// A propositional atom; names carry the arity suffix as the parser writes them.
ATOM atom(const char* name) {
  // The null argument list goes with the suffix "/0"; the overload below derives the suffix from
  // the number of terms, so p with two terms becomes "p/2".
  return ATOM((std::string(name) + "/0").c_str(), nullptr, P::typeUndef);
}
ATOM atom(const char* name, std::vector<TERM> args) {
  std::string full = std::string(name) + "/" + std::to_string(args.size());
  return ATOM(full.c_str(), &args, P::typeUndef);
}

// A literal from its written form: "not a" or "a".
LIT lit(const std::string& text) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. For "not a" the first 4 characters are cut off and the atom is a; for "a" nothing is
  // cut.
  bool negative = text.rfind("not ", 0) == 0;
  return LIT(atom(text.substr(negative ? 4 : 0).c_str()), negative);
}

// Literals go in through add, so the body has a valid split whatever order of signs the list has.
BODY body(std::initializer_list<const char*> literals) {
  BODY b;
  for (const char* text : literals) b.add(lit(text));
  return b;
}

HEAD head(std::initializer_list<const char*> atoms) {
  HEAD h;
  for (const char* name : atoms) h.add(atom(name));
  return h;
}

template <class T>
std::string show(const T& x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

// Writes the literals alone, without the ":-" and the final dot that rules and constraints add.
template <class L>
std::string showBody(const TCONJUNCTION<L>& b) {
  std::ostringstream out;
  print_list(out, b.begin(), b.end(), ", ");
  return out.str();
}

// Checks the split invariant directly: signs and the recorded position agree.
template <class L>
void expectSplit(const TCONJUNCTION<L>& b, std::size_t positives) {
  // A wrong count ends the helper here, before the ranges that depend on it are walked. It ends
  // only the helper, and the calling test goes on.
  ASSERT_EQ(b.positiveCount(), positives);
  EXPECT_EQ(b.posEnd() - b.begin(), static_cast<long>(positives));
  for (auto it = b.posBegin(); it != b.posEnd(); ++it) EXPECT_FALSE(it->isNegative());
  for (auto it = b.negBegin(); it != b.negEnd(); ++it) EXPECT_TRUE(it->isNegative());
}

// Sets "-satlike" for the length of one test.
class SatLike {
 public:
  // The destructor switches the option off even when a failed ASSERT leaves the block early, so
  // later tests print normally. It sets false and does not restore a former value, so two of these
  // must not be nested.
  SatLike() { OptionPrintSATlike = true; }
  ~SatLike() { OptionPrintSATlike = false; }
};

TEST(Literal, OrderPutsPositiveFirstThenAtoms) {
  LIT a = lit("a"), na = lit("not a"), b = lit("b");
  // On literals the operator != does not answer yes or no. It returns a three-way result: below
  // zero, zero or above zero for less, equal or greater. Equality is therefore tested as != giving
  // 0.
  EXPECT_LT(a != na, 0);
  EXPECT_GT(na != b, 0);  // the flag decides before the atom
  EXPECT_EQ(a != lit("a"), 0);
  EXPECT_NE(a != b, 0);
  EXPECT_TRUE(a == lit("a"));
  EXPECT_FALSE(a == na);
  EXPECT_EQ(show(na), "not a");
  EXPECT_EQ(show(LIT(atom("p", {var(0), num(3)}), false)), "p(_0,3)");

  // Both literals hold the same ground atom, index 5, so only the sign can tell them apart, and
  // the positive one comes first.
  GLIT g(GATOM(5), true), h(GATOM(5), false);
  EXPECT_FALSE(g == h);
  EXPECT_LT(h != g, 0);
}

TEST(Conjunction, AddKeepsSignsApartAndOrderWithinEach) {
  struct Case {
    std::initializer_list<const char*> added;
    const char* shown;
    std::size_t positives;
  };
  // In the first case b is added after "not a" but is listed before it, while a and c keep their
  // order among the negatives. The empty list and the list with negatives only cover a split at
  // position 0.
  const Case cases[] = {
      {{"not a", "b", "not c", "d"}, "b, d, not a, not c", 2},
      {{"a", "b"}, "a, b", 2},
      {{"not a", "not b"}, "not a, not b", 0},
      {{}, "", 0},
      {{"a", "not b", "c", "not d", "e"}, "a, c, e, not b, not d", 3},
  };
  for (const Case& c : cases) {
    BODY b = body(c.added);
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(showBody(b), c.shown);
    expectSplit(b, c.positives);
    // Copy and assignment find the split again and keep the order.
    BODY copy(b);
    EXPECT_EQ(showBody(copy), c.shown);
    expectSplit(copy, c.positives);
    // The target already holds a literal, so the assignment must replace the old content and its
    // split and not add to it.
    BODY assigned = body({"x"});
    assigned = b;
    EXPECT_EQ(showBody(assigned), c.shown);
    expectSplit(assigned, c.positives);
  }
}

TEST(Conjunction, SplitSurvivesGrowth) {
  BODY b;
  // The remainder is 0 for i = 0, 3, ..., 99, which makes 34 positive literals and 66 negative
  // ones. They arrive mixed, so the split has to move while the storage grows.
  for (int i = 0; i < 100; ++i) b.add(lit(i % 3 ? "not n" : "p"));
  expectSplit(b, 34);
  BODY moved(std::move(b));
  expectSplit(moved, 34);
  // The source must have its split set back along with its literals, or its positive range would
  // reach past an empty body.
  expectSplit(b, 0);  // the moved-from body is empty and consistent
  EXPECT_TRUE(b.empty());
}

// The sign of the literal looked for chooses the part searched, so "c" is not found although "not
// c" is there, and "not a" is not found although a is.
TEST(Conjunction, FindLooksOnlyInTheLiteralsSignPart) {
  BODY b = body({"a", "b", "not c"});
  struct Case {
    const char* literal;
    long position;  // -1 for the end
  };
  const Case cases[] = {
      {"a", 0}, {"b", 1}, {"not c", 2}, {"c", -1}, {"not a", -1}, {"d", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    auto found = b.find(lit(c.literal));
    // A miss must return the end of the whole body, at distance 3 here, and not the end of the
    // positive part, at distance 2, which is where "not c" stands.
    EXPECT_EQ(found - b.begin(), c.position < 0 ? static_cast<long>(b.size()) : c.position);
  }
  BODY positives = body({"a", "b"});
  EXPECT_EQ(positives.find(lit("z")), positives.end());
  // Without negative literals the two ends coincide.
  EXPECT_EQ(positives.posEnd(), positives.end());
}

TEST(Conjunction, EditsKeepTheSplit) {
  BODY b = body({"a", "b", "not c", "not d"});
  // The body is a, b, not c, not d. Removing a moves the split from 2 to 1, and the returned
  // iterator stands on the literal that followed.
  auto next = b.remove(b.begin());  // a positive literal
  EXPECT_EQ(show(*next), "b");
  expectSplit(b, 1);
  // Removing a negative literal leaves the split at 1, since nothing ahead of it changes.
  next = b.remove(b.negBegin());  // a negative literal
  EXPECT_EQ(show(*next), "not d");
  expectSplit(b, 1);
  next = b.remove(b.begin() + 1);  // the last one
  EXPECT_EQ(next, b.end());
  EXPECT_EQ(showBody(b), "b");
  expectSplit(b, 1);

  // Each literal goes to the front of its own sign part, not of the body. From b this gives b, not
  // e, then f, b, not e, then f, b, not g, not e.
  b.insertFront(lit("not e"));
  b.insertFront(lit("f"));
  b.insertFront(lit("not g"));
  EXPECT_EQ(showBody(b), "f, b, not g, not e");
  expectSplit(b, 2);

  // Raw appends in any order; the split is restored, each sign keeping its order.
  BODY raw;
  // appendRaw does not maintain the split, so recomputeSplit has to follow the last append before
  // the sign ranges are used.
  for (const char* text : {"not a", "b", "not c", "d"}) raw.appendRaw(lit(text));
  raw.recomputeSplit();
  EXPECT_EQ(showBody(raw), "b, d, not a, not c");
  expectSplit(raw, 2);
}

// As with bodies, remove returns the iterator after the removed atom, or the end when the last one
// goes.
TEST(Disjunction, RemoveKeepsOrder) {
  HEAD h = head({"a", "b", "c"});
  auto next = h.remove(h.begin());
  EXPECT_EQ(show(*next), "b");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(show(h[0]) + show(h[1]), "bc");
  next = h.remove(h.begin() + 1);  // the last one
  EXPECT_EQ(next, h.end());
  EXPECT_EQ(h.size(), 1u);
}

TEST(Printing, ListingForms) {
  HEAD ab = head({"a", "b"}), a = head({"a"}), empty;
  BODY cnd = body({"c", "not d"}), none;
  struct Case {
    RULE rule;
    const char* shown;
  };
  // A missing part and an empty one print differently: a null body gives "a.", while an empty body
  // still writes the arrow, "a :- .". An empty head prints the same as a missing one, with nothing
  // in its place.
  const Case cases[] = {
      {RULE(&ab, &cnd), "a v b :- c, not d."},
      {RULE(&a, nullptr), "a."},
      {RULE(&a, &none), "a :- ."},
      {RULE(nullptr, &cnd), " :- c, not d."},
      {RULE(&empty, nullptr), "."},
  };
  for (const Case& c : cases) EXPECT_EQ(show(c.rule), c.shown);

  EXPECT_EQ(show(TCONSTRAINT<LIT>(cnd)), ":- c, not d.");
  EXPECT_EQ(show(TCONSTRAINT<LIT>(none)), ":- .");
}

TEST(Printing, WeakConstraintWeightsAndLevels) {
  BODY px;
  px.add(LIT(atom("p", {var(0)}), false));
  struct Case {
    TERM weight, level;
    const char* shown;
  };
  // The stored weight is in thousandths and the level is a plain number. So 2000 prints as 2, 1500
  // as 1.500 and 7 as 0.007: a whole value has no fraction, and any other shows three digits
  // padded with zeros. A negative weight keeps its sign, and a variable is written as itself.
  const Case cases[] = {
      {num(2000), num(1), ":~ p(_0). [2:1]"},
      {num(1500), num(1), ":~ p(_0). [1.500:1]"},
      {num(1050), num(2), ":~ p(_0). [1.050:2]"},
      {num(7), num(1), ":~ p(_0). [0.007:1]"},
      {num(0), num(1), ":~ p(_0). [0:1]"},
      {num(-1500), num(1), ":~ p(_0). [-1.500:1]"},
      {var(1), var(2), ":~ p(_0). [_1:_2]"},
      {TERM("w"), TERM("l"), ":~ p(_0). [:]"},  // other kinds write nothing
  };
  for (const Case& c : cases) EXPECT_EQ(show(TWEAKCONSTRAINT<LIT>(px, c.weight, c.level)), c.shown);
}

TEST(Printing, GroundFormsPlainAndSatLike) {
  GATOM a(atom("ga")), b(atom("gb")), c(atom("gc"));
  ATOM aggregate("#agg", nullptr, P::typeAggregate);
  aggregate.setAggregate(nullptr);
  GATOM g(aggregate);
  GHEAD h;
  h.add(a);
  h.add(b);
  GBODY gb;
  // The negative literal is added first, so the forms below also show that ground bodies sort by
  // sign.
  gb.add(GLIT(c, true));
  gb.add(GLIT(a, false));
  GRULE rule(&h, &gb);
  TCONSTRAINT<GLIT> constraint(gb);
  GBODY withAggregate;
  withAggregate.add(GLIT(g, true));
  TWEAKCONSTRAINT<GLIT> weak(gb, num(1500), num(1));

  EXPECT_EQ(show(rule), "ga v gb :- ga, not gc.");
  EXPECT_EQ(show(constraint), ":- ga, not gc.");
  EXPECT_EQ(show(weak), ":~ ga, not gc. [1.500:1]");
  {
    // Within this block ground atoms are written as their indices; signs, separators and the
    // weight keep their plain form.
    SatLike on;
    // The expected texts are built from the indices the atoms really received, so the test does
    // not depend on how many atoms were registered before.
    std::string ia = std::to_string(a.getIndex()), ib = std::to_string(b.getIndex()),
                ic = std::to_string(c.getIndex());
    EXPECT_EQ(show(rule), ia + " v " + ib + " :- " + ia + ", not " + ic + ".");
    EXPECT_EQ(show(constraint), ":- " + ia + ", not " + ic + ".");
    EXPECT_EQ(show(weak), ":~ " + ia + ", not " + ic + ". [1.500:1]");
    // An aggregate atom is still written as its atom, never as its index.
    EXPECT_EQ(show(GLIT(g, true)), "not " + show(aggregate));
  }
}

TEST(Printing, PrintListWritesSeparatorsBetweenOnly) {
  HEAD a = head({"a"}), b = head({"b"});
  std::vector<RULE> rules{RULE(&a, nullptr), RULE(&b, nullptr)};
  std::ostringstream out;
  // This form takes a container and the one further down a pair of iterators. With one element or
  // none no separator is written.
  print_list(out, rules, "\n");
  EXPECT_EQ(out.str(), "a.\nb.");

  std::vector<TCONSTRAINT<LIT> > none;
  std::ostringstream empty;
  print_list(empty, none, "\n");
  EXPECT_EQ(empty.str(), "");

  BODY q = body({"a", "not b"});
  std::ostringstream literals;
  print_list(literals, q.begin(), q.end(), ", ");
  EXPECT_EQ(literals.str(), "a, not b");
}

TEST(Rule, CopiesAndAssignmentsAreDeep) {
  HEAD ab = head({"a", "b"});
  BODY cd = body({"not d", "c"});
  RULE rule(&ab, &cd);
  ab.add(atom("z"));  // the rule holds its own copies
  cd.add(lit("z"));
  EXPECT_EQ(show(rule), "a v b :- c, not d.");

  RULE copy(rule);
  // Different addresses show that the copy has parts of its own; the edits of the original that
  // follow must then leave the copy's text unchanged.
  EXPECT_NE(copy.getHead(), rule.getHead());
  EXPECT_NE(copy.getBody(), rule.getBody());
  rule.getBody()->add(lit("e"));
  rule.getHead()->remove(rule.getHead()->begin());
  EXPECT_EQ(show(copy), "a v b :- c, not d.");
  expectSplit(*copy.getBody(), 1);

  HEAD f = head({"f"});
  RULE fact(&f, nullptr);
  // The target has a body and the source has none, so the old body must go and not stay behind
  // under the new head.
  copy = fact;  // from a rule with no body
  EXPECT_EQ(copy.getBody(), nullptr);
  EXPECT_EQ(show(copy), "f.");

  // The alias hides the self-assignment from compilers that warn about a plain "copy = copy". An
  // assignment that released the old parts first would destroy its own source.
  RULE& alias = copy;
  copy = alias;  // self-assignment keeps everything
  EXPECT_EQ(show(copy), "f.");

  // init may be given the rule's own parts and releases what it held.
  copy.init(copy.getHead(), &cd);
  // The literal z shows up because cd itself was extended near the top of the test, after the
  // first rule had taken its copy.
  EXPECT_EQ(show(copy), "f :- c, z, not d.");
  copy.erase();
  EXPECT_FALSE(copy.hasHead() || copy.hasBody());
  EXPECT_EQ(show(copy), ".");

  // Twenty appends make the vector reallocate several times, so the stored rules are relocated on
  // the way.
  std::vector<RULE> rules;
  for (int i = 0; i < 20; ++i) rules.push_back(rule);
  EXPECT_EQ(show(rules.back()), show(rule));
}

TEST(Rule, EveryShapeOfPartsSurvivesMovesAndInitFromItself) {
  HEAD ab = head({"a", "b"});
  BODY cd = body({"not d", "c"});
  struct Shape {
    const HEAD* head;
    const BODY* body;
    const char* shown;
  };
  // A rule may lack its head, its body or both, and each combination goes through the same steps
  // below.
  const Shape shapes[] = {{&ab, &cd, "a v b :- c, not d."},
                          {&ab, nullptr, "a v b."},
                          {nullptr, &cd, " :- c, not d."},
                          {nullptr, nullptr, "."}};
  for (const Shape& shape : shapes) {
    RULE rule(shape.head, shape.body);
    EXPECT_EQ(rule.hasHead(), shape.head != nullptr) << shape.shown;
    EXPECT_EQ(rule.hasBody(), shape.body != nullptr) << shape.shown;
    // Moving leaves the source without head and body, not with empty ones.
    RULE moved(std::move(rule));
    EXPECT_FALSE(rule.hasHead() || rule.hasBody()) << shape.shown;
    EXPECT_EQ(show(moved), shape.shown);
    // The target starts with a head, so for the two shapes without one the assignment has to
    // remove it.
    RULE target(&ab, nullptr);
    target = std::move(moved);
    EXPECT_EQ(show(target), shape.shown);
    // The arguments point into the target itself, so init must secure them before it lets go of
    // what it holds. Null parts are passed through as null.
    target.init(target.getHead(), target.getBody());
    EXPECT_EQ(show(target), shape.shown);
    if (target.hasBody()) expectSplit(*target.getBody(), 1);
    // Head and body stay apart from each other when edited.
    if (target.hasHead() && target.hasBody()) {
      // The added atom goes last in the head, while f goes behind c and ahead of the negative
      // literal. An overrun from one part into the other would garble the text.
      target.getHead()->add(atom("e"));
      target.getBody()->add(lit("f"));
      EXPECT_EQ(show(target), "a v b v e :- c, f, not d.");
    }
  }
}

TEST(Rule, StoredPartsEditAssignAndMoveOutOfTheirBlock) {
  HEAD h = head({"a"});
  h.add(atom("p", {var(0), num(3)}));
  BODY b = body({"c", "not d"});
  b.add(LIT(atom("q", {var(0)}), false));
  RULE rule(&h, &b);
  // The reference stays usable to the end of the test: edits and assignments change what the body
  // holds, not where the body object lies.
  BODY& stored = *rule.getBody();
  // Edits within the stored room (the first literal, c, goes), then growth past it.
  stored.insertFront(lit("not e"));
  // After "not e" went in, the body is c, q(_0), not e, not d, so the first position holds c. With
  // f inserted next, the positive part is f, q(_0).
  stored.remove(stored.begin());
  stored.insertFront(lit("f"));
  EXPECT_EQ(show(rule), "a v p(_0,3) :- f, q(_0), not e, not d.");
  // The body grows from 4 literals to 10. The positive ones are then f, q(_0) and h, which gives
  // the 3 expected.
  for (int i = 0; i < 5; ++i) stored.add(lit("not g"));
  stored.add(lit("h"));
  expectSplit(stored, 3);
  // Assignments into the stored parts: a shorter one fits, a longer one leaves the block.
  *rule.getHead() = head({"k"});
  // The head is shown through a new rule without a body, so that only the head's text is compared.
  EXPECT_EQ(show(RULE(rule.getHead(), nullptr)), "k.");
  HEAD longer = head({"m", "n", "o"});
  *rule.getHead() = longer;
  EXPECT_EQ(rule.getHead()->size(), 3u);
  stored = b;
  EXPECT_EQ(show(rule), "m v n v o :- c, q(_0), not d.");
  // Moving out takes the literals along and leaves the stored body empty.
  BODY taken(std::move(stored));
  // The body is empty but still present: getBody gives a valid pointer, unlike after a move of the
  // whole rule.
  EXPECT_TRUE(rule.getBody()->empty());
  EXPECT_EQ(showBody(taken), "c, q(_0), not d");
  expectSplit(taken, 2);
  // This rule takes a copy of the literals, which are then moved in over that copy. The text must
  // stay the same while the stored literals are replaced.
  RULE again(&h, &taken);
  *again.getBody() = std::move(taken);
  EXPECT_EQ(show(again), "a v p(_0,3) :- c, q(_0), not d.");
  HEAD headTaken(std::move(*again.getHead()));
  EXPECT_EQ(show(RULE(&headTaken, nullptr)), "a v p(_0,3).");
  // As for the body, a head that was moved out of remains as an empty head.
  EXPECT_TRUE(again.getHead()->empty());
}

TEST(Rule, GroundEngineStateStartValues) {
  GHEAD h;
  h.add(GATOM(atom("gh")));
  GBODY b;
  b.add(GLIT(GATOM(atom("gp")), false));
  GRULE rule(&h, &b);
  // These are the values the other two blocks are measured against: nothing counted, no support
  // candidate, and head-cycle-free until something says otherwise.
  EXPECT_EQ(rule.unfoundedBodyCount, 0u);
  EXPECT_FALSE(rule.supportCandidate);
  EXPECT_TRUE(rule.headCycleFree);
  for (auto field : {rule.satisfied, rule.openHead, rule.openPosBody, rule.undefinedNegBody,
                     rule.mbtHead, rule.mbtPosBody, rule.supportedHead})
    EXPECT_EQ(field, 0);

  // Each field gets a value that differs from its start, and the counters run from 1 to 7, so a
  // field lost or mixed up with its neighbour would show.
  rule.unfoundedBodyCount = 9;
  rule.supportCandidate = true;
  rule.headCycleFree = false;
  rule.satisfied = 1;
  rule.openHead = 2;
  rule.openPosBody = 3;
  rule.undefinedNegBody = 4;
  rule.mbtHead = 5;
  rule.mbtPosBody = 6;
  rule.supportedHead = 7;

  // A copy keeps the counters and starts the rest over.
  GRULE copy(rule);
  // The first three fields belong to the state that a copy starts afresh, so 9, true and false
  // turn back into 0, false and true.
  EXPECT_EQ(copy.unfoundedBodyCount, 0u);
  EXPECT_FALSE(copy.supportCandidate);
  EXPECT_TRUE(copy.headCycleFree);
  EXPECT_EQ(std::vector<unsigned>({copy.satisfied, copy.openHead, copy.openPosBody,
                              copy.undefinedNegBody, copy.mbtHead, copy.mbtPosBody,
                              copy.supportedHead}),
            std::vector<unsigned>({1, 2, 3, 4, 5, 6, 7}));
  EXPECT_NE(copy.getBody(), rule.getBody());

  // Assignment replaces head and body only.
  GRULE other(&h, nullptr);
  // Unlike the copy constructor, assignment does not bring the counters over: other keeps its own
  // satisfied of 0, although rule has 1.
  other = rule;
  EXPECT_EQ(other.satisfied, 0);
  EXPECT_TRUE(other.headCycleFree);
  EXPECT_EQ(show(other), show(rule));

  // Moving carries the whole state.
  GRULE moved(std::move(rule));
  // The 9 and the true that a copy would have dropped arrive here, so a move and a copy of the
  // same rule are not interchangeable.
  EXPECT_EQ(moved.unfoundedBodyCount, 9u);
  EXPECT_TRUE(moved.supportCandidate);
  EXPECT_EQ(moved.supportedHead, 7);
}

TEST(Constraint, FlagAndCountersFollowCopies) {
  BODY cd = body({"not d", "c"});
  // The second argument is the internal flag, and a constraint made without it has the flag clear.
  TCONSTRAINT<LIT> made(cd, true), parsed(cd);
  EXPECT_TRUE(made.isInternal());
  EXPECT_FALSE(parsed.isInternal());
  TCONSTRAINT<LIT> copy(made);
  EXPECT_TRUE(copy.isInternal());
  expectSplit(copy, 1);
  // Assignment takes the flag along with the body, whereas the assignment of rules leaves the
  // target's state as it was.
  parsed = made;
  EXPECT_TRUE(parsed.isInternal());
  TCONSTRAINT<LIT>& alias = parsed;
  parsed = alias;
  EXPECT_EQ(show(parsed), ":- c, not d.");
  expectSplit(parsed, 1);

  TWEAKCONSTRAINT<LIT> weak(cd, num(3000), var(0));
  weak.setInternal(true);
  TWEAKCONSTRAINT<LIT> weakCopy(weak);
  EXPECT_TRUE(weakCopy.isInternal());
  // The weight 3000 prints as 3, and the level may be a variable. The flag set after construction
  // was copied too, and it does not show in the text.
  EXPECT_EQ(show(weakCopy), ":~ c, not d. [3:_0]");

  GBODY gb;
  gb.add(GLIT(GATOM(atom("gq")), true));
  TCONSTRAINT<GLIT> ground(gb);
  EXPECT_EQ(ground.satisfied + ground.undefinedPos + ground.undefinedNeg, 0);
  ground.satisfied = 1;
  ground.undefinedPos = 2;
  ground.undefinedNeg = 3;
  // The three counters are copied with the constraint, each with a value of its own so that an
  // exchange would be noticed.
  TCONSTRAINT<GLIT> groundCopy(ground);
  EXPECT_EQ(groundCopy.satisfied, 1);
  EXPECT_EQ(groundCopy.undefinedPos, 2);
  EXPECT_EQ(groundCopy.undefinedNeg, 3);
  expectSplit(groundCopy, 0);
}

TEST(Program, ExitRulesBeforeRecursiveOnes) {
  HEAD a = head({"a"}), b = head({"b"}), c = head({"c"});
  RULE ra(&a, nullptr), rb(&b, nullptr), rc(&c, nullptr);
  TPROGRAM<RULE> program;
  // The program stores pointers to the rules and does not copy them, so the rules have to outlive
  // it. The calls alternate between the two kinds on purpose: the second exit rule must go in
  // ahead of the recursive one already there.
  program.addExit(&ra);
  program.addRecursive(&rc);
  program.addExit(&rb);
  TPROGRAM<RULE> copy(program);
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy.exitCount(), 2u);
  EXPECT_EQ(copy.recursiveCount(), 1u);
  std::vector<const RULE*> order(copy.begin(), copy.end());
  // Comparing addresses shows that the copied program points to the same rules, listed as exit
  // rules first.
  EXPECT_EQ(order, (std::vector<const RULE*>{&ra, &rb, &rc}));
  EXPECT_EQ(*copy.recursiveBegin(), &rc);
  // Both parts lie in one sequence without a gap, so the end of the first is the start of the
  // second.
  EXPECT_EQ(copy.exitEnd(), copy.recursiveBegin());
}

// A view of rules kept elsewhere reads like a built program; adding a rule to it copies
// the rules first and leaves the viewed array as it was.
TEST(Program, ViewOfRulesKeptElsewhere) {
  HEAD a = head({"a"}), b = head({"b"}), c = head({"c"});
  RULE rc(&c, nullptr);
  std::vector<RULE> rules;
  rules.emplace_back(&b, nullptr);
  rules.emplace_back(&a, nullptr);
  // The references are taken only after both rules are in the vector, since its growth would leave
  // earlier ones dangling.
  const RULE &ra = rules[1], &rb = rules[0];
  const unsigned kept[] = {1, 0};
  // The index list {1, 0} picks ra and then rb out of the array. Of the 2 rules listed the first 1
  // is an exit rule, which leaves rb as the recursive one. The view reads both arrays where they
  // are, so they must stay in place while it is used.
  TPROGRAM<RULE> view(rules.data(), kept, 2, 1);
  EXPECT_EQ(view.exitCount(), 1u);
  EXPECT_EQ(view.recursiveCount(), 1u);
  EXPECT_EQ(*view.recursiveBegin(), &rb);
  TPROGRAM<RULE> grown(view);
  // The new exit rule belongs between ra and rb. Put into the viewed index list it would overwrite
  // the second entry, which is why that entry is checked to be still 0 and the first view is read
  // once more.
  grown.addExit(&rc);
  EXPECT_EQ(std::vector<const RULE*>(grown.begin(), grown.end()),
            (std::vector<const RULE*>{&ra, &rc, &rb}));
  EXPECT_EQ(grown.exitCount(), 2u);
  EXPECT_EQ(kept[1], 0u);
  EXPECT_EQ(std::vector<const RULE*>(view.begin(), view.end()),
            (std::vector<const RULE*>{&ra, &rb}));
}

}  // namespace
