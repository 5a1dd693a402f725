// Tests of the dependency graph: components and their numbering, special ordering, programs,
// constraints, head-cycle-freeness, aggregates, the ground form and the listing.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/options.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/depgraph.h"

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
using CONSTRAINT = TCONSTRAINT<LIT>;
using GCONSTRAINT = TCONSTRAINT<GLIT>;
using DG = DEPGRAPH<ATOM>;
using GDG = DEPGRAPH<GATOM>;

// Builds small programs from text, makes dependency graphs of them and compares components,
// programs, constraints and listings with expected values; larger chains, cycles and random
// programs check general properties. Builder turns the text into rules whose predicates are
// interned under the test's own prefix, and summary, successors and listing turn a graph into
// something comparable. Nodes are addressed by predicate or ground atom index, and component
// numbers can depend on it, so the order in which a test first uses its names matters. Component
// programs hold pointers into the rule vector, which therefore has to outlive the graph and stay
// unchanged.
std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Splits at the separator outside parentheses; an empty text gives no parts.
std::vector<std::string> split(const std::string& text, const std::string& sep) {
  std::vector<std::string> parts;
  // Needed because the final part is appended without a test: without this, an empty text would
  // give one empty part instead of none.
  if (trim(text).empty()) return parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    // Commas between arguments lie at depth 1 and are passed over, so "r, not s(1,X)" gives "r"
    // and "not s(1,X)".
    if (depth == 0 && text.compare(i, sep.size(), sep) == 0) {
      parts.push_back(trim(text.substr(start, i - start)));
      start = i + sep.size();
    }
  }
  // The rest after the last separator is a part even when empty. " :- p, q" gives "" and "p, q",
  // from which rule makes a rule without a head.
  parts.push_back(trim(text.substr(start)));
  return parts;
}

// Builds program objects from a small written form ("p v q :- r, not s(1,X)"). Every
// predicate name gets the builder's prefix, so that each test has predicates of its own
// whose indices follow the order of first use.
class Builder {
 public:
  explicit Builder(std::string prefix, const std::vector<const char*>& order = {})
      : prefix(std::move(prefix)) {
    // The atoms are thrown away; the call matters because it interns the names and so fixes their
    // indices before the rules use them.
    for (const char* name : order) atom(name);
  }

  ATOM atom(const std::string& text) const {
    // The arguments are what lies between the first parenthesis and the last character, so the
    // text must end with the closing one.
    std::size_t open = text.find('(');
    std::vector<TERM> args;
    if (open != std::string::npos)
      for (const std::string& arg : split(text.substr(open + 1, text.size() - open - 2), ","))
        args.push_back(std::isupper(static_cast<unsigned char>(arg[0]))
                           ? TERM(TERM::KIND::VARIABLE, unsigned(arg[0] - 'A'))
                           : TERM(std::stoi(arg), 0));
    // The arity is part of the name, so p and p(1) are different predicates. With prefix dga,
    // "s(X)" is interned as "dga_s/1". A capital letter becomes the variable numbered from A, so X
    // is 23, and other arguments must be integers, since std::stoi throws on anything else.
    std::string full = prefix + "_" + text.substr(0, open) + "/" + std::to_string(args.size());
    return ATOM(full.c_str(), args.empty() ? nullptr : &args, P::typeIDB);
  }
  // Asking for an index interns the predicate if it is new, so even a lookup can take the next
  // free index.
  unsigned index(const std::string& text) const { return atom(text).getIndex(); }
  LIT lit(const std::string& text) const {
    // The prefix includes its space, four characters that are then cut off, so a predicate called
    // nothing would stay positive.
    bool negative = text.rfind("not ", 0) == 0;
    return LIT(atom(text.substr(negative ? 4 : 0)), negative);
  }
  BODY body(const std::string& text) const {
    BODY b;
    for (const std::string& part : split(text, ",")) b.add(lit(part));
    return b;
  }
  RULE rule(const std::string& text) const {
    std::vector<std::string> sides = split(text, ":-");
    HEAD h;
    for (const std::string& part : split(sides[0], " v ")) h.add(atom(part));
    BODY b = sides.size() > 1 ? body(sides[1]) : BODY();
    // A missing side is passed as null and not as an empty object: "p" has a null body and " :- p,
    // q" a null head.
    return RULE(h.empty() ? nullptr : &h, sides.size() > 1 ? &b : nullptr);
  }
  std::vector<RULE> rules(const std::vector<const char*>& texts) const {
    std::vector<RULE> result;
    for (const char* text : texts) result.push_back(rule(text));
    return result;
  }
  std::vector<CONSTRAINT> constraints(const std::vector<const char*>& texts) const {
    std::vector<CONSTRAINT> result;
    // An empty text is allowed and gives a constraint with an empty body.
    for (const char* text : texts) result.emplace_back(body(text));
    return result;
  }
  // The predicate's name without prefix and arity.
  std::string name(unsigned predicate) const {
    // Undoes what atom built: the prefix and its underscore go first, then everything from the
    // slash on, so "dgc_mutual_p/0" gives "p".
    std::string full = ATOM::Predicates.getName(predicate);
    full = full.substr(prefix.size() + 1);
    return full.substr(0, full.find('/'));
  }
  const std::string& getPrefix() const { return prefix; }

 private:
  std::string prefix;
};

std::string join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

// Per component in number order: members, C (cyclic), N (not stratified), D (disjunctive),
// !H (not head-cycle-free), the exit and recursive rules as input positions, and the number
// of constraints when there are any.
std::string summary(const DG& g, const std::vector<RULE>& rules, const Builder& b) {
  std::vector<std::string> components;
  for (unsigned c = 0; c < g.getComponentCount(); ++c) {
    std::vector<std::string> members, exits, recursives;
    for (unsigned node : g.getComponentMembers(c)) members.push_back(b.name(node));
    const DG::PROGRAM& program = g.getComponentProgram(c);
    // The program stores pointers to rules, so subtracting the start of the vector gives the input
    // position. This holds only for the very vector the graph was built from, not for a copy.
    for (auto it = program.exitBegin(); it != program.exitEnd(); ++it)
      exits.push_back(std::to_string(*it - rules.data()));
    for (auto it = program.recursiveBegin(); it != program.recursiveEnd(); ++it)
      recursives.push_back(std::to_string(*it - rules.data()));
    std::string text = "{" + join(members, ",") + "}";
    if (g.isCyclic(c)) text += " C";
    if (g.isNotStratified(c)) text += " N";
    if (g.isDisjunctive(c)) text += " D";
    if (!g.isHCF(c)) text += " !H";
    text += " e=" + join(exits, ",") + " r=" + join(recursives, ",");
    // Constraint lists may be asked for only when the graph keeps them, hence the test before the
    // access.
    if (g.hasComponentConstraints() && !g.getComponentConstraints(c).empty())
      text += " k=" + std::to_string(g.getComponentConstraints(c).size());
    components.push_back(text);
  }
  return join(components, " | ");
}

template <class G>
std::vector<unsigned> successors(const G& g, unsigned node) {
  // The adjacency row is copied as it stands, so parallel edges show up as repeated entries, which
  // the aggregate test counts.
  std::span<const unsigned> listed = g.getAdjacency()[node];
  return std::vector<unsigned>(listed.begin(), listed.end());
}

template <class G>
std::string listing(const G& g) {
  std::ostringstream out;
  g.debug(out);
  return out.str();
}

// The listing's adjacency matrix for slots rows, with the given (from, to) counts.
std::string matrix(std::size_t slots, const std::map<std::pair<unsigned, unsigned>, int>& cells) {
  // Cells not given are written as 0. The rows and columns cover every slot, including those of
  // predicates interned by other tests.
  std::string out;
  for (unsigned i = 0; i < slots; ++i) {
    for (unsigned j = 0; j < slots; ++j) {
      auto it = cells.find({i, j});
      out += std::to_string(it == cells.end() ? 0 : it->second) + " ";
    }
    out += "\n";
  }
  return out;
}

// One row of the table test: the program, the graph flags and the summary expected for them. The
// order list matters because groups without a connection are numbered by index.
struct Case {
  const char* name;
  std::vector<const char*> order;  // predicates interned first, in this order
  std::vector<const char*> rules;
  std::vector<const char*> constraints;
  unsigned long flags;
  const char* expected;
};

// googletest finds this by its name and uses it to show the parameter; otherwise it would print
// the bytes of the struct.
void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

constexpr unsigned long PL = DG_PREDICATE_LEVEL;
// Turns negative body literals and pairs of head atoms into ordinary edges too, so they can join
// components and take part in the numbering.
constexpr unsigned long NEG = DG_NEGATIVE_AND_DISJUNCTIVE_EDGES;
// Contains the predicate level already, so that the cases differ from PL only in the ordering.
constexpr unsigned long SPECIAL = DG_SPECIAL_ORDERING | DG_PREDICATE_LEVEL;

// Edges run from body to head, and a component is numbered after those it depends on: p :- q puts
// q first. In twoheads, rule 0 (p v q :- p) is recursive for p, whose component also holds its
// positive body atom, but an exit rule for q. In negplain the negative edge orders nothing, so p
// comes first; negspecial and negneg both put q first, one through the special ordering and the
// other through an ordinary edge.
const Case cases[] = {
    {"mutual", {}, {"p :- q", "q :- p"}, {}, PL, "{p,q} C e= r=0,1"},
    {"selfneg", {}, {"p :- not p"}, {}, PL, "{p} C N e=0 r="},
    {"disjfact", {}, {"p v q"}, {}, PL, "{q} e=0 r= | {p} e=0 r="},
    {"disjfactneg", {}, {"p v q"}, {}, PL | NEG, "{p,q} C D !H e=0 r="},
    {"numbering", {"b", "a", "d", "c"}, {"a :- b", "c :- d"}, {}, PL,
     "{d} e= r= | {c} e=1 r= | {b} e= r= | {a} e=0 r="},
    {"negplain", {"q", "p"}, {"p :- not q"}, {}, PL, "{p} e=0 r= | {q} e= r="},
    {"negspecial", {"q", "p"}, {"p :- not q"}, {}, SPECIAL, "{q} e= r= | {p} e=0 r="},
    {"negneg", {"q", "p"}, {"p :- not q"}, {}, PL | NEG, "{q} e= r= | {p} e=0 r="},
    // The negative edge moves b and a before the unrelated group {d, c}.
    {"groupsplain", {"b", "a", "d", "c"}, {"a :- not b", "c :- d"}, {}, PL,
     "{d} e= r= | {c} e=1 r= | {a} e=0 r= | {b} e= r="},
    {"groupsspecial", {"b", "a", "d", "c"}, {"a :- not b", "c :- d"}, {}, SPECIAL,
     "{b} e= r= | {a} e=0 r= | {d} e= r= | {c} e=1 r="},
    // A negative edge against a positive one: one group, previous order kept.
    {"againstspecial", {"p", "q"}, {"p :- q", "q :- not p"}, {}, SPECIAL,
     "{q} e=1 r= | {p} e=0 r="},
    {"twoheads", {"p", "q", "r"}, {"p v q :- p", "p v q :- r"}, {}, PL,
     "{r} e= r= | {p} C e=1 r=0 | {q} C e=0,1 r="},
    {"predlevelself", {}, {"p(1) :- p(2)"}, {}, PL, "{p} C e= r=0"},
    {"atomlevelself", {}, {"p(1) :- p(2)"}, {}, 0, "{p} e= r=0"},
    {"atomlevelsame", {}, {"p(X) :- p(X)"}, {}, 0, "{p} C e= r=0"},
    {"exitfirst", {"p", "q", "r"}, {"p :- q", "p :- p", "p :- r", "q"}, {}, PL,
     "{r} e= r= | {q} e=3 r= | {p} C e=0,2 r=1"},
    {"negsamecomp", {}, {"p :- q, not p", "q :- p"}, {}, PL, "{p,q} C N e= r=0,1"},
    {"headless", {"p", "q"}, {" :- p, q"}, {}, PL, "{q} e= r= | {p} e= r="},
    {"constraints", {"p", "q"}, {"p", "q :- p"}, {"p, x", "not p, not q", "not z", "p, not z", ""},
     PL, "{p} e=0 r= k=1 | {q} e=1 r= k=1"},
    {"unlinked", {"a", "b"}, {"a", "b"}, {"a, b"}, PL, "{b} e=1 r= | {a} e=0 r= k=1"},
    {"linked", {"a", "b"}, {"a", "b"}, {"a, b"}, PL | DG_LINK_CONSTRAINTS, "{a,b} C e=0,1 r= k=1"},
};

class DepgraphCases : public testing::TestWithParam<Case> {};

TEST_P(DepgraphCases, ComponentsAndPrograms) {
  const Case& test = GetParam();
  // The case name is part of the prefix, so each case starts with fresh predicates and its order
  // list really decides the indices.
  Builder b(std::string("dgc_") + test.name, test.order);
  std::vector<RULE> rules = b.rules(test.rules);
  std::vector<CONSTRAINT> constraints = b.constraints(test.constraints);
  DG g(rules, constraints, test.flags);
  EXPECT_EQ(summary(g, rules, b), test.expected);
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, DepgraphCases, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Depgraph, EmptyProgram) {
  Builder b("dg_empty");
  std::vector<RULE> rules;
  // Atoms that occur only in constraints do not become nodes: the graph stays empty, and p has no
  // component although it is interned.
  std::vector<CONSTRAINT> constraints = b.constraints({"p", "not q"});
  DG g(rules, constraints, SPECIAL);
  EXPECT_EQ(g.getComponentCount(), 0u);
  EXPECT_EQ(g.getSlotCount(), 0u);
  EXPECT_TRUE(g.isHCF());
  EXPECT_TRUE(g.isStronglyHCF());
  EXPECT_FALSE(g.isCyclic());
  EXPECT_EQ(g.getAtomComponent(b.atom("p")), DG::NO_COMPONENT);
  EXPECT_EQ(listing(g),
            "DEPGRAPH: (0 atoms, 0 components)\n"
            "DEPGRAPH::isCyclic() : false\n"
            "DEPGRAPH::isHCF() : true\n"
            "DEPGRAPH::isStronglyHCF() : true\n"
            "\n\n\n");

  std::vector<GRULE> groundRules;
  std::vector<GCONSTRAINT> groundConstraints;
  GDG gg(groundRules, groundConstraints, 0);
  EXPECT_EQ(gg.getComponentCount(), 0u);
  EXPECT_TRUE(gg.isHCF());
  // The first 34 characters are the header line with its line break; the rest of the listing is
  // not compared here.
  EXPECT_EQ(listing(gg).substr(0, 34), "DEPGRAPH: (0 atoms, 0 components)\n");
}

TEST(Depgraph, DisjunctiveFactSpecialEdges) {
  Builder b("dg_disj", {"p", "q"});
  std::vector<RULE> rules = b.rules({"p v q"});
  unsigned p = b.index("p"), q = b.index("q");
  // The pair of special edges is recorded with either flag set; what changes is whether the heads
  // are also linked by ordinary edges.
  for (unsigned long flags : {PL, PL | NEG}) {
    DG g(rules, {}, flags);
    ASSERT_EQ(g.getSpecialEdges().size(), 2u);
    EXPECT_EQ(g.getSpecialEdges()[0].from, p);
    EXPECT_EQ(g.getSpecialEdges()[0].to, q);
    EXPECT_EQ(g.getSpecialEdges()[0].kind, DG::DISJUNCTIVE_EDGE);
    EXPECT_EQ(g.getSpecialEdges()[1].from, q);
    EXPECT_EQ(g.getSpecialEdges()[1].to, p);
    // Without the extra edges p and q are two components with one head atom each. With them both
    // head atoms share a component, which is what breaks head-cycle-freeness.
    EXPECT_EQ(g.isHCF(), flags == PL);
    EXPECT_EQ(g.isStronglyHCF(), flags == PL);
    // Head pairs as ordinary edges: first to the earlier atom, then to the later one.
    if (flags & NEG) {
      EXPECT_EQ(successors(g, q), std::vector<unsigned>{p});
      EXPECT_EQ(successors(g, p), std::vector<unsigned>{q});
    } else {
      EXPECT_TRUE(g.getAdjacency()[p].empty());
    }
  }
}

TEST(Depgraph, PropertiesAndCaches) {
  Builder b("dg_props", {"p", "q"});
  // p :- p is self-dependent: cyclic, head-cycle-free, but not strongly so.
  std::vector<RULE> self = b.rules({"p :- p"});
  DG g1(self, {}, PL);
  EXPECT_TRUE(g1.isCyclic());
  EXPECT_TRUE(g1.isHCF());
  EXPECT_FALSE(g1.isStronglyHCF());
  EXPECT_FALSE(g1.isStronglyHCF(0));
  // A disjunctive component of two members on a positive cycle is not head-cycle-free.
  std::vector<RULE> cycle = b.rules({"p v q", "p :- q", "q :- p"});
  // The two cyclic rules join p and q, and the fact p v q then has two heads in that component.
  // There is no negation, so it is still stratified, and neither predicate depends directly on
  // itself.
  DG g2(cycle, {}, PL);
  ASSERT_EQ(g2.getComponentCount(), 1u);
  EXPECT_TRUE(g2.isDisjunctive(0));
  EXPECT_FALSE(g2.isHCF(0));
  EXPECT_FALSE(g2.isHCF());
  EXPECT_FALSE(g2.isStronglyHCF());
  EXPECT_FALSE(g2.isNotStratified(0));
  EXPECT_FALSE(g2.isSelfDependent(0));
}

// Constraints are grouped by component, each group keeping the input order.
TEST(Depgraph, ComponentConstraintsGroupedInInputOrder) {
  Builder b("dg_consorder");
  std::vector<RULE> rules = b.rules({"p", "q :- p"});
  // q depends on p, so p is component 0 and q component 1. The constraint on both goes to the
  // higher one, q's, where it follows the constraint on q alone, as in the input.
  std::vector<CONSTRAINT> constraints = b.constraints({"q", "p", "q, p", "not p"});
  DG g(rules, constraints, PL);
  ASSERT_EQ(g.getComponentCount(), 2u);
  std::vector<std::string> seen;
  for (unsigned c = 0; c < 2; ++c)
    for (const CONSTRAINT& constraint : g.getComponentConstraints(c)) {
      std::ostringstream out;
      out << constraint;
      std::string text = out.str();
      // The text is searched again after each removal, so every occurrence of the 13-character
      // prefix goes, not just the first.
      for (std::size_t at; (at = text.find("dg_consorder_")) != std::string::npos;)
        text.erase(at, 13);
      seen.push_back(std::to_string(c) + " " + text);
    }
  EXPECT_EQ(join(seen, " | "), "0 :- p. | 0 :- not p. | 1 :- q. | 1 :- q, p.");
}

TEST(Depgraph, NoComponentConstraints) {
  Builder b("dg_nocons");
  std::vector<RULE> rules = b.rules({"p"});
  std::vector<CONSTRAINT> constraints = b.constraints({"p"});
  DG with(rules, constraints, PL);
  EXPECT_TRUE(with.hasComponentConstraints());
  EXPECT_EQ(with.getComponentConstraints(0).size(), 1u);
  DG without(rules, constraints, PL | DG_NO_COMPONENT_CONSTRAINTS);
  EXPECT_FALSE(without.hasComponentConstraints());
  // The one rule is a fact and prints no ":- ", so finding that text could only come from a
  // constraint.
  EXPECT_EQ(listing(without).find(":- "), std::string::npos);
}

TEST(Depgraph, ComponentOfUnknownAtoms) {
  Builder b("dg_unknown", {"p"});
  std::vector<RULE> rules = b.rules({"p"});
  DG g(rules, {}, PL);
  EXPECT_EQ(g.getAtomComponent(b.atom("p"), true), 0u);
  // This predicate is interned after the graph was built, so its index may lie past the graph's
  // slots; the answer must still be that it has no component.
  EXPECT_EQ(g.getAtomComponent(b.atom("later")), DG::NO_COMPONENT);
  EXPECT_FALSE(g.isNode(b.index("later")));
}

TEST(Depgraph, Listing) {
  Builder b("dgl", {"a", "b", "c", "d"});
  unsigned a = b.index("a"), bb = b.index("b"), c = b.index("c"), d = b.index("d");
  std::vector<RULE> rules = b.rules({"a v b :- c, not d", "c :- c"});
  std::vector<CONSTRAINT> constraints = b.constraints({"a, not c"});

  DG plain(rules, constraints, PL);
  std::size_t slots = plain.getSlotCount();
  // The slots reach up to the highest node index, and d was interned last, so the count is one
  // more than its index.
  ASSERT_EQ(slots, d + 1);
  // The positive body atom c gives edges to a, b and itself, while the negated d gives none. The
  // disjunctive rule has its two heads in different components and is therefore listed under both.
  std::string expected = "DEPGRAPH: (" + std::to_string(slots) +
                         " atoms, 4 components)\n"
                         "DEPGRAPH::isCyclic() : true\n"
                         "DEPGRAPH::isHCF() : true\n"
                         "DEPGRAPH::isStronglyHCF() : false\n"
                         "\n"
                         "dgl_a dgl_b dgl_c dgl_d \n" +
                         matrix(slots, {{{c, a}, 1}, {{c, bb}, 1}, {{c, c}, 1}}) +
                         "\n"
                         "COMPONENT 1:  hcf  strongly hcf  acyclic\n"
                         "   { dgl_d/0 }\n"
                         "COMPONENT 2:  hcf  not strongly hcf  cyclic\n"
                         "   { dgl_c/0 }\n"
                         "   dgl_c :- dgl_c.\n"
                         "COMPONENT 3:  hcf  strongly hcf  acyclic\n"
                         "   { dgl_b/0 }\n"
                         "   dgl_a v dgl_b :- dgl_c, not dgl_d.\n"
                         "COMPONENT 4:  hcf  strongly hcf  acyclic\n"
                         "   { dgl_a/0 }\n"
                         "   dgl_a v dgl_b :- dgl_c, not dgl_d.\n"
                         "   :- dgl_a, not dgl_c.\n";
  EXPECT_EQ(listing(plain), expected);

  DG negative(rules, constraints, PL | NEG);
  // Now d has edges to both heads, and a and b are linked to each other, so they form one
  // component and the rule is listed once. With these flags the listing reports stratification and
  // disjunction in place of head-cycle-freeness.
  expected = "DEPGRAPH: (" + std::to_string(slots) +
             " atoms, 3 components)\n"
             "\n"
             "dgl_a dgl_b dgl_c dgl_d \n" +
             matrix(slots, {{{a, bb}, 1},
                            {{bb, a}, 1},
                            {{c, a}, 1},
                            {{c, bb}, 1},
                            {{c, c}, 1},
                            {{d, a}, 1},
                            {{d, bb}, 1}}) +
             "\n"
             "COMPONENT 1:  stratified  not disjunctive\n"
             "   { dgl_d/0 }\n"
             "COMPONENT 2:  stratified  not disjunctive\n"
             "   { dgl_c/0 }\n"
             "   dgl_c :- dgl_c.\n"
             "COMPONENT 3:  stratified  disjunctive\n"
             "   { dgl_a/0 , dgl_b/0 }\n"
             "   dgl_a v dgl_b :- dgl_c, not dgl_d.\n"
             "   :- dgl_a, not dgl_c.\n";
  EXPECT_EQ(listing(negative), expected);

  // Without predicate level the members are written as atoms.
  DG atoms(rules, constraints, 0);
  EXPECT_NE(listing(atoms).find("   { dgl_a }\n"), std::string::npos);
}

// Aggregates of the non-ground form: the node is the predicate of the set's first literal.
class DepgraphAggregates : public testing::Test {
 protected:
  // Fixes the relative order h, k, s, t on first use. Later tests of the fixture build a new
  // Builder with the same prefix and find the same predicates again.
  Builder b{"dga", {"h", "k", "s(X)", "t(X)"}};

  // Makes a #count atom whose set holds the given literals in order. The order matters, because
  // the first literal decides which node the aggregate stands for; an empty list gives a set
  // without a node.
  ATOM aggregate(const char* name, const std::vector<std::string>& setLiterals) {
    AGGREGATEPRED pred;
    pred.type = AGGREGATEFUNCTION::COUNT;
    pred.terms = {TERM(TERM::KIND::VARIABLE, 0)};
    for (const std::string& literal : setLiterals) pred.conjunction.add(b.lit(literal));
    AGGREGATEFUNCTION base(pred);
    AGGREGATEATOM payload(base.newAggregateFunction(), {TERM(0, 0), true}, {TERM(2, 0), true},
                          false);
    ATOM atom((std::string("dga_") + name).c_str(), nullptr, P::typeAggregate);
    atom.setAggregate(&payload);
    return atom;
  }
  RULE rule(const char* head, const ATOM& body, bool negative) {
    HEAD h;
    h.add(b.atom(head));
    BODY bd;
    bd.add(LIT(body, negative));
    return RULE(&h, &bd);
  }
};

TEST_F(DepgraphAggregates, SetLiteralIsTheNode) {
  unsigned h = b.index("h"), k = b.index("k"), s = b.index("s(X)"), t = b.index("t(X)");
  ATOM both = aggregate("agg1", {"s(X)", "t(X)"});
  // Uses another variable name than the first aggregate; both still belong to the node of
  // predicate s.
  ATOM single = aggregate("agg2", {"s(Y)"});
  std::vector<RULE> rules;
  rules.push_back(rule("h", both, false));
  rules.push_back(rule("k", single, true));
  rules.push_back(rule("s(1)", single, false));
  EXPECT_EQ(DG::getNode(both), s);

  for (unsigned long flags : {0ul, PL}) {
    DG g(rules, {}, flags);
    EXPECT_TRUE(g.isNode(s));
    EXPECT_FALSE(g.isNode(t));  // later set literals play no part
    // The aggregate has no node of its own at this level, so asking for its component gives that
    // of s.
    EXPECT_EQ(g.getAtomComponent(both), g.getAtomComponent(b.atom("s(X)")));
    // A negative aggregate literal gives an ordinary edge as well as a negative one.
    EXPECT_EQ(successors(g, s), (std::vector<unsigned>{h, k, s}));
    ASSERT_EQ(g.getSpecialEdges().size(), 1u);
    // The one special edge comes from the negated aggregate in k's rule; the two positive uses
    // give none.
    EXPECT_EQ(g.getSpecialEdges()[0].from, s);
    EXPECT_EQ(g.getSpecialEdges()[0].to, k);
    unsigned cs = g.getAtomComponent(b.atom("s(1)"));
    // The edges from s to h and k put the component of s below theirs, so the aggregate's atoms
    // come first.
    EXPECT_LT(cs, g.getAtomComponent(b.atom("h")));
    EXPECT_LT(cs, g.getAtomComponent(b.atom("k")));
    // s(1) :- #count{Y : s(Y)} stays an exit rule; it is self-dependent at predicate level.
    EXPECT_EQ(g.isRuleSelfDependent(2), flags == PL);
    // The row of s holds an edge to itself with either flag, yet it counts as a cycle just at
    // predicate level, where s(1) and s(Y) are the same thing.
    EXPECT_EQ(g.isCyclic(cs), flags == PL);
    EXPECT_EQ(g.getComponentProgram(cs).exitCount(), 1u);
    EXPECT_EQ(g.getComponentProgram(cs).recursiveCount(), 0u);
  }
}

TEST_F(DepgraphAggregates, NestedAndEmptySets) {
  ATOM inner = aggregate("agg3", {"t(X)"});
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  // The first set literal is itself an aggregate, so the node has to be looked up through two
  // levels, ending at t.
  pred.conjunction.add(LIT(inner, false));
  AGGREGATEFUNCTION base(pred);
  AGGREGATEATOM payload(base.newAggregateFunction(), {TERM(0, 0), true}, {TERM(2, 0), true},
                        false);
  ATOM outer("dga_agg4", nullptr, P::typeAggregate);
  outer.setAggregate(&payload);
  EXPECT_EQ(DG::getNode(outer), b.index("t(X)"));

  ATOM empty = aggregate("agg5", {});
  EXPECT_EQ(DG::getNode(empty), DG::NO_NODE);
  std::vector<RULE> rules;
  // Neither the positive nor the negated empty aggregate gives an edge, so h and k remain two
  // unconnected components and no special edge is recorded.
  rules.push_back(rule("h", empty, false));
  rules.push_back(rule("k", empty, true));
  DG g(rules, {}, SPECIAL);
  EXPECT_EQ(g.getAtomComponent(empty), DG::NO_COMPONENT);
  EXPECT_EQ(g.getComponentCount(), 2u);
  EXPECT_TRUE(g.getSpecialEdges().empty());
}

// Ground atoms of the form gd_NAME.
GATOM gatom(const std::string& name) {
  return GATOM(ATOM(("gd_" + name + "/0").c_str(), nullptr, P::typeIDB));
}
GRULE grule(const std::vector<GATOM>& head, const std::vector<GLIT>& body) {
  // As in Builder::rule, an empty side is passed as null.
  GHEAD h;
  for (const GATOM& atom : head) h.add(atom);
  GBODY b;
  for (const GLIT& literal : body) b.add(literal);
  return GRULE(head.empty() ? nullptr : &h, body.empty() ? nullptr : &b);
}

TEST(GroundDepgraph, DisjunctionAndComponents) {
  GATOM p = gatom("p"), q = gatom("q"), r = gatom("r");
  std::vector<GRULE> rules;
  rules.push_back(grule({p, q}, {}));
  rules.push_back(grule({r}, {GLIT(p, false), GLIT(q, true)}));
  std::vector<GCONSTRAINT> constraints(1);
  constraints[0].add(GLIT(r, false));

  GDG plain(rules, constraints, 0);
  EXPECT_EQ(plain.getComponentCount(), 3u);
  EXPECT_TRUE(plain.isHCF());
  EXPECT_LT(plain.getAtomComponent(p), plain.getAtomComponent(r));
  // Two special edges come from the head pair p, q, one in each direction, and the third from the
  // negated q in the rule for r.
  EXPECT_EQ(plain.getSpecialEdges().size(), 3u);
  unsigned cr = plain.getAtomComponent(r);
  EXPECT_EQ(plain.getComponentConstraints(cr).size(), 1u);
  EXPECT_EQ(plain.getComponentProgram(cr).exitCount(), 1u);

  GDG negative(rules, constraints, NEG);
  unsigned cp = negative.getAtomComponent(p);
  // The flag links the two heads of the fact, so three components become two. The link is
  // disjunctive and not negative, so the component still counts as stratified.
  EXPECT_EQ(cp, negative.getAtomComponent(q));
  EXPECT_EQ(negative.getComponentCount(), 2u);
  EXPECT_TRUE(negative.isDisjunctive(cp));
  EXPECT_FALSE(negative.isNotStratified(cp));
  EXPECT_FALSE(negative.isHCF(cp));
  EXPECT_FALSE(negative.isHCF());
  EXPECT_LT(cp, negative.getAtomComponent(r));
}

// A ground aggregate atom is reached from every element atom of its set; element atoms become
// nodes; the aggregate literal never makes a rule recursive, even on a cycle through it.
TEST(GroundDepgraph, AggregateElements) {
  GATOM h1 = gatom("ah1"), h2 = gatom("ah2"), k = gatom("ak"), e = gatom("ae");
  AGGREGATEPRED pred;
  pred.type = AGGREGATEFUNCTION::COUNT;
  AGGREGATEFUNCTION base(pred);
  AGGREGATEFUNCTION* function = base.newAggregateFunction();
  // One element atom, e, appears in no rule, and the other, h1, is also a head of the rule that
  // uses the aggregate. This closes the cycle from h1 to the aggregate and back.
  function->addElement(TERM(1, 0), e);
  function->addElement(TERM(2, 0), h1);
  AGGREGATEATOM payload(function, {TERM(1, 0), true}, {TERM(1, 0), true}, false);
  ATOM real("gd_count", nullptr, P::typeAggregate);
  real.setAggregate(&payload);
  GATOM agg(real);

  std::vector<GRULE> rules;
  rules.push_back(grule({h1, h2}, {GLIT(agg, false)}));
  rules.push_back(grule({k}, {GLIT(agg, true)}));
  GDG g(rules, {}, 0);

  unsigned ia = agg.getIndex();
  EXPECT_TRUE(g.isNode(e.getIndex()));
  // The edge is entered once per pair of head and aggregate literal: h1 and h2 from the first rule
  // and k from the second make three. The negated literal counts here too.
  EXPECT_EQ(successors(g, e.getIndex()), (std::vector<unsigned>{ia, ia, ia}));
  // k is absent because its rule negates the aggregate, and without the flag for negative edges
  // this gives no ordinary edge.
  EXPECT_EQ(successors(g, ia), (std::vector<unsigned>{h1.getIndex(), h2.getIndex()}));
  unsigned c = g.getAtomComponent(agg);
  EXPECT_EQ(c, g.getAtomComponent(h1));
  EXPECT_LT(g.getAtomComponent(e), c);
  // h2 depends on the aggregate but is no element of its set, so it stays outside the cycle and is
  // numbered later.
  EXPECT_LT(c, g.getAtomComponent(h2));
  EXPECT_TRUE(g.isCyclic(c));
  EXPECT_EQ(g.getComponentProgram(c).exitCount(), 1u);
  EXPECT_EQ(g.getComponentProgram(c).recursiveCount(), 0u);
  EXPECT_EQ(g.getNodeAtom(e.getIndex())->getIndex(), e.getIndex());

  // Only the special ordering puts k, negatively dependent on the aggregate, after it.
  GDG special(rules, {}, DG_SPECIAL_ORDERING);
  EXPECT_LT(special.getAtomComponent(agg), special.getAtomComponent(k));
  EXPECT_LT(special.getAtomComponent(e), special.getAtomComponent(agg));
}

TEST(GroundDepgraph, ListingSatlike) {
  GATOM a = gatom("la"), b = gatom("lb");
  std::vector<GRULE> rules;
  rules.push_back(grule({a}, {GLIT(b, false)}));
  GDG g(rules, {}, 0);
  std::size_t slots = g.getSlotCount();
  std::string ia = std::to_string(a.getIndex()), ib = std::to_string(b.getIndex());
  // A and B stand for the two atoms until expected fills in the form in which the atoms are
  // printed, names or indices.
  std::string tail = matrix(slots, {{{b.getIndex(), a.getIndex()}, 1}}) +
                     "\n"
                     "COMPONENT 1:  hcf  strongly hcf  acyclic\n"
                     "   { B }\n"
                     "COMPONENT 2:  hcf  strongly hcf  acyclic\n"
                     "   { A }\n"
                     "   A :- B.\n";
  auto expected = [&](const std::string& na, const std::string& nb) {
    std::string text = tail;
    // Searching for the space as well finds the placeholders alone. The replacements begin with a
    // small letter or a digit, so they are not found again and the loop ends.
    for (std::size_t at; (at = text.find(" A")) != std::string::npos;) text.replace(at + 1, 1, na);
    for (std::size_t at; (at = text.find(" B")) != std::string::npos;) text.replace(at + 1, 1, nb);
    // The heading line lists the nodes by ascending index, which here depends on which of the two
    // atoms was interned first.
    std::string nodes = a.getIndex() < b.getIndex() ? na + " " + nb + " " : nb + " " + na + " ";
    return "DEPGRAPH: (" + std::to_string(slots) +
           " atoms, 2 components)\n"
           "DEPGRAPH::isCyclic() : false\n"
           "DEPGRAPH::isHCF() : true\n"
           "DEPGRAPH::isStronglyHCF() : true\n"
           "\n" +
           nodes + "\n" + text;
  };
  EXPECT_EQ(listing(g), expected("gd_la", "gd_lb"));
  // The option is global, so it is set back straight after the listing is taken, before the
  // comparison, and later listings print names again.
  OptionPrintSATlike = true;
  std::string satlike = listing(g);
  OptionPrintSATlike = false;
  EXPECT_EQ(satlike, expected(ia, ib));
}

// 500000 rules p_i :- p_{i+1} over raw ground indices (never interned), numbered both ways
// round so that either the search or the grouping of the components runs down the whole
// chain: one component per atom, the last atom first.
TEST(GroundDepgraph, LongChain) {
  const unsigned n = 500000;
  // Starts well above the table of interned ground atoms, so the raw indices cannot meet an atom
  // made by another test.
  const unsigned base = static_cast<unsigned>(GATOM::i2hTable.size()) + 1000;
  for (bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "p_i at base + i" : "p_i at base + n - i");
    // Both numberings use the slots base to base + n; they differ in whether the index grows or
    // falls along the chain.
    auto slot = [&](unsigned i) { return ascending ? base + i : base + n - i; };
    std::vector<GRULE> rules;
    rules.reserve(n);
    for (unsigned i = 0; i < n; ++i)
      rules.push_back(grule({GATOM(slot(i))}, {GLIT(GATOM(slot(i + 1)), false)}));
    GDG g(rules, {}, DG_SPECIAL_ORDERING);
    ASSERT_EQ(g.getComponentCount(), n + 1);
    // p_i waits for the n - i atoms behind it, so that is its component number. Checking one atom
    // in 9973 keeps the number of checks small; the two ends are checked separately below.
    for (unsigned i = 0; i <= n; i += 9973) EXPECT_EQ(g.getComponentOf(slot(i)), n - i);
    EXPECT_EQ(g.getComponentOf(slot(n)), 0u);
    EXPECT_EQ(g.getComponentOf(slot(0)), n);
    EXPECT_FALSE(g.isCyclic());
    EXPECT_TRUE(g.isHCF());
    // Component n holds p_0, whose rule has its body atom in another component and so is an exit
    // rule. Component 0 holds p_n, which no rule derives.
    EXPECT_EQ(g.getComponentProgram(n).exitCount(), 1u);
    EXPECT_TRUE(g.getComponentProgram(0).empty());
  }
}

// A long positive cycle through many atoms: one component holding every rule as recursive.
TEST(GroundDepgraph, LongCycle) {
  const unsigned n = 200000;
  const unsigned base = static_cast<unsigned>(GATOM::i2hTable.size()) + 1000;
  std::vector<GRULE> rules;
  // The remainder closes the cycle: the body of the last rule is the atom at base again. With n =
  // 200000, rule 199999 depends on atom 0.
  for (unsigned i = 0; i < n; ++i)
    rules.push_back(grule({GATOM(base + i)}, {GLIT(GATOM(base + (i + 1) % n), false)}));
  GDG g(rules, {}, 0);
  ASSERT_EQ(g.getComponentCount(), 1u);
  EXPECT_EQ(g.getComponentMembers(0).size(), n);
  EXPECT_EQ(g.getComponentProgram(0).recursiveCount(), n);
  // A cycle alone does not break head-cycle-freeness; there is no rule here with two heads.
  EXPECT_TRUE(g.isHCF());
}

// Random programs over a fixed set of predicates: the components are exactly the sets of
// mutually reachable nodes, every edge between components goes upwards in number (also
// after the special ordering, which only renumbers), and the programs are classified right.
TEST(Depgraph, RandomProgramsKeepInvariants) {
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  Builder b("dgr", std::vector<const char*>(std::begin(names), std::end(names)));
  // The seed is fixed and the standard defines the sequence of mt19937, so the same programs are
  // tested in each run and a failing round can be repeated.
  std::mt19937 random(12345);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (int round = 0; round < 150; ++round) {
    std::vector<std::string> texts;
    // Gives 1 to 7 rules. About one in four gets a second head, which may repeat the first, and
    // bodies have 0 to 3 literals, of which about a third are negated.
    unsigned ruleCount = 1 + pick(7);
    for (unsigned r = 0; r < ruleCount; ++r) {
      std::string text = names[pick(8)];
      if (pick(4) == 0) text += std::string(" v ") + names[pick(8)];
      unsigned bodySize = pick(4);
      for (unsigned l = 0; l < bodySize; ++l)
        text += std::string(l ? ", " : " :- ") + (pick(3) == 0 ? "not " : "") + names[pick(8)];
      texts.push_back(text);
    }
    // The pointers refer to strings in texts, so they are collected once that vector is complete;
    // growing it later could leave them dangling.
    std::vector<const char*> raw;
    for (const std::string& text : texts) raw.push_back(text.c_str());
    std::vector<RULE> rules = b.rules(raw);
    std::vector<CONSTRAINT> constraints = b.constraints({"a, not b", "c"});

    std::vector<std::vector<unsigned>> partitions;
    for (unsigned long flags : {PL, SPECIAL, PL | NEG, SPECIAL | NEG, SPECIAL | DG_LINK_CONSTRAINTS}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " flags " << flags);
      DG g(rules, constraints, flags);
      const SUCCESSOR_LISTS& adj = g.getAdjacency();
      unsigned slots = static_cast<unsigned>(g.getSlotCount());
      // reach[s][v] is worked out by a plain search from each slot over the graph's ordinary
      // edges. It is independent of the component search it is used to check.
      std::vector<std::vector<bool>> reach(slots, std::vector<bool>(slots, false));
      for (unsigned s = 0; s < slots; ++s) {
        std::vector<unsigned> todo{s};
        // A node reaches itself without an edge, so a single node on no cycle still counts as a
        // component.
        reach[s][s] = true;
        while (!todo.empty()) {
          unsigned v = todo.back();
          todo.pop_back();
          for (unsigned w : adj[v])
            if (!reach[s][w]) {
              reach[s][w] = true;
              todo.push_back(w);
            }
        }
      }
      std::vector<unsigned> seen(g.getComponentCount(), 0);
      for (unsigned c = 0; c < g.getComponentCount(); ++c)
        for (std::size_t k = 0; k < g.getComponentMembers(c).size(); ++k) {
          unsigned node = g.getComponentMembers(c)[k];
          ++seen[c];
          EXPECT_EQ(g.getComponentOf(node), c);
          if (k) {
            // Members are strictly ascending, which also rules out a node being listed twice.
            EXPECT_LT(g.getComponentMembers(c)[k - 1], node);
          }
        }
      for (unsigned c = 0; c < seen.size(); ++c) EXPECT_GT(seen[c], 0u);
      for (unsigned u = 0; u < slots; ++u) {
        // The slots include predicates of other tests and names this round did not use; they must
        // have no component and are left out of the pair check.
        if (!g.isNode(u)) {
          EXPECT_EQ(g.getComponentOf(u), DG::NO_COMPONENT);
          continue;
        }
        for (unsigned v = 0; v < slots; ++v) {
          if (g.isNode(v)) {
            EXPECT_EQ(g.getComponentOf(u) == g.getComponentOf(v), reach[u][v] && reach[v][u]);
          }
        }
        for (unsigned w : adj[u]) {
          if (g.getComponentOf(u) != g.getComponentOf(w)) {
            // A component may depend only on lower-numbered ones, so working through them in
            // number order meets each dependency first.
            EXPECT_LT(g.getComponentOf(u), g.getComponentOf(w));
          }
        }
      }
      // Programs: every rule once per head component, exit rules first, each part in input
      // order, recursive exactly when a positive body literal shares the component.
      for (unsigned c = 0; c < g.getComponentCount(); ++c) {
        const DG::PROGRAM& program = g.getComponentProgram(c);
        // The expected programs are worked out straight from the definition: for each component
        // the rules are visited in input order and split by whether a positive body literal lies
        // in it.
        std::vector<const RULE*> expectedExit, expectedRecursive;
        for (const RULE& rule : rules) {
          bool inHead = false, recursive = false;
          if (rule.getHead())
            for (const ATOM& h : *rule.getHead()) inHead |= g.getAtomComponent(h) == c;
          if (rule.getBody())
            for (const LIT& l : *rule.getBody())
              recursive |= !l.isNegative() && g.getAtomComponent(l) == c;
          if (inHead) (recursive ? expectedRecursive : expectedExit).push_back(&rule);
        }
        // Compares pointers and not rule contents, so two equal rules at different positions still
        // count as different.
        EXPECT_EQ(std::vector<const RULE*>(program.exitBegin(), program.exitEnd()), expectedExit);
        EXPECT_EQ(std::vector<const RULE*>(program.recursiveBegin(), program.recursiveEnd()),
                  expectedRecursive);
      }
      // The extra edges of these two flags may merge components, so only the plain and the special
      // ordering are compared, which leaves two entries in partitions.
      if (!(flags & (NEG | DG_LINK_CONSTRAINTS))) {
        std::vector<unsigned> partition;
        for (unsigned u = 0; u < slots; ++u)
          if (g.isNode(u))
            for (unsigned v = 0; v < slots; ++v)
              if (g.isNode(v)) partition.push_back(g.getComponentOf(u) == g.getComponentOf(v));
        partitions.push_back(partition);
      }
    }
    // The special ordering must leave the grouping of the plain one untouched.
    EXPECT_EQ(partitions[0], partitions[1]);
  }
}

}  // namespace

namespace {

// Releasing the listing data leaves everything the grounder reads as it was, for the
// non-ground graph (with a slot that is no node) and the ground one.
TEST(Depgraph, ReleasingListingDataKeepsComponentsAndPrograms) {
  // "gap" is interned but occurs in no rule, so it must not be taken for a node once the ordering
  // data is gone.
  Builder b("dgr", {"a", "gap", "b", "c", "d", "e"});
  // A disjunctive cycle (a, b), a component that is not stratified (e), plain ones.
  std::vector<RULE> rules = b.rules(
      {"a v b :- c, not d", "a :- b", "b :- a", "c :- c, a", "d :- not a", "e :- e, not e"});
  const std::vector<CONSTRAINT> none;
  // The reference graph keeps its ordering data; each released graph is built from the same rules,
  // so that the stored rule pointers can be compared directly.
  DG kept(rules, none, SPECIAL);
  // Released after construction, or while it runs (before the programs are built).
  for (bool atConstruction : {false, true}) {
    SCOPED_TRACE(atConstruction ? "released while built" : "released after");
    DG released(rules, none, SPECIAL,
                atConstruction ? DG::ORDERING_DATA::RELEASE : DG::ORDERING_DATA::KEEP);
    if (!atConstruction) released.releaseOrderingData();
    // Called after the release, this must neither bring edges back nor reset the component flags
    // that are compared below.
    released.computeSpecialEdges();  // the flags stay those of the edges now gone
    EXPECT_TRUE(released.getSpecialEdges().empty());
    ASSERT_EQ(released.getSlotCount(), kept.getSlotCount());
    // Runs two past the last slot, so indices outside the table are asked for as well and must
    // answer that they are no node.
    for (unsigned i = 0; i < kept.getSlotCount() + 2; ++i) {
      EXPECT_EQ(released.isNode(i), kept.isNode(i)) << i;
      if (kept.isNode(i)) {
        EXPECT_EQ(released.getComponentOf(i), kept.getComponentOf(i)) << i;
      }
    }
    EXPECT_FALSE(released.isNode(b.index("gap")));
    ASSERT_EQ(released.getComponentCount(), kept.getComponentCount());
    for (unsigned c = 0; c < kept.getComponentCount(); ++c) {
      auto p = kept.getComponentProgram(c), q = released.getComponentProgram(c);
      EXPECT_TRUE(std::equal(p.begin(), p.end(), q.begin(), q.end())) << c;
      EXPECT_EQ(released.isHCF(c), kept.isHCF(c));
      EXPECT_EQ(released.isNotStratified(c), kept.isNotStratified(c));
      EXPECT_EQ(released.isDisjunctive(c), kept.isDisjunctive(c));
      EXPECT_EQ(released.isCyclic(c), kept.isCyclic(c));
    }
    // These two compare with fixed values, as agreement between the graphs would also hold if both
    // were wrong: a and b form a disjunctive cycle, and e depends negatively on itself.
    EXPECT_FALSE(released.isHCF(released.getAtomComponent(b.atom("a"))));
    EXPECT_TRUE(released.isNotStratified(released.getAtomComponent(b.atom("e"))));
    EXPECT_EQ(released.isHCF(), kept.isHCF());
    for (const RULE& rule : rules)
      EXPECT_EQ(released.getAtomComponent((*rule.getHead())[0]),
                kept.getAtomComponent((*rule.getHead())[0]));
    for (unsigned c = 0; c < kept.getComponentCount(); ++c) {
      auto p = kept.getComponentMembers(c), q = released.getComponentMembers(c);
      EXPECT_TRUE(std::equal(p.begin(), p.end(), q.begin(), q.end())) << c;
      EXPECT_EQ(released.getComponentProgram(c).exitCount(), kept.getComponentProgram(c).exitCount());
      EXPECT_EQ(released.isSelfDependent(c), kept.isSelfDependent(c));
    }
  }

  // The same for a ground graph with raw indices. The rule with head 3 and negated body atom 1
  // gives four slots, 0 to 3, of which 1 and 3 are nodes; 0 and 2 are gaps and 4 lies past the
  // end.
  std::vector<GRULE> ground;
  GHEAD h;
  h.add(GATOM(3u));
  GBODY body;
  body.add(GLIT(GATOM(1u), true));
  ground.emplace_back(&h, &body);
  GDG groundGraph(ground, {}, 0);
  groundGraph.releaseOrderingData();
  EXPECT_EQ(groundGraph.getSlotCount(), 4u);
  EXPECT_TRUE(groundGraph.isNode(1) && groundGraph.isNode(3));
  EXPECT_FALSE(groundGraph.isNode(0) || groundGraph.isNode(2) || groundGraph.isNode(4));
}

}  // namespace
