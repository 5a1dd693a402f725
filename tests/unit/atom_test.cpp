// Tests of atoms and ground atoms: construction checks and their exits, copies, printing,
// instantiation, complementary names, output filters, built-in accessors and interning.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "driver/options.h"
#include "model/aggregate.h"
#include "model/atom.h"
#include "model/builtin.h"
#include "model/complex_term.h"
#include "model/gatom.h"

namespace {

using P = PREDICATE_NAMES;
using Args = std::vector<TERM>;

// The number n is the slot that instantiation reads from a substitution array: with {3, b}, var(0)
// becomes 3 and var(1) becomes b.
TERM var(unsigned n) { return TERM(TERM::KIND::VARIABLE, n); }
TERM str(const char* s) { return TERM(s); }
TERM num(int v) { return TERM(v, 0); }

template <class T>
std::string show(const T& x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

class TestBuiltin : public BUILTIN_TYPE {
 public:
  explicit TestBuiltin(int bound, bool functional = true) : bound(bound), functional(functional) {}
  int getId() const override { return 12; }
  int getNeedToBeBound() const override { return bound; }
  bool isFunctional() const override { return functional; }

 private:
  int bound;
  bool functional;
};

// Registers a built-in object for a predicate for the length of one test.
class RegisteredBuiltin {
 public:
  // The global map keeps a pointer to the member object, so the entry is valid just as long as
  // this object lives. The destructor erases the entry instead of restoring an earlier one, so
  // registrations for one index must not overlap.
  RegisteredBuiltin(unsigned index, int bound, bool functional = true)
      : index(index), object(bound, functional) {
    BUILTIN_TYPE::index_builtin_map[index] = &object;
  }
  ~RegisteredBuiltin() { BUILTIN_TYPE::index_builtin_map.erase(index); }

 private:
  unsigned index;
  TestBuiltin object;
};

// Sets the output filters for the length of one test.
class Filters {
 public:
  // Both global sets are replaced here and emptied at the end, not restored, so two of these
  // objects must not be alive together. Whatever runs next starts without filters.
  Filters(std::set<std::string> filter, std::set<std::string> pfilter) {
    PredFilter = std::move(filter);
    PredPFilter = std::move(pfilter);
  }
  ~Filters() {
    PredFilter.clear();
    PredPFilter.clear();
  }
};

std::set<std::string> allArities(const char* name) {
  std::set<std::string> out;
  // Filter entries carry the arity, as predicate names do: "cens_p" yields "cens_p/0" to
  // "cens_p/9", and "cens_p/1" among them matches the test's atoms.
  for (int i = 0; i <= 9; ++i) out.insert(std::string(name) + "/" + std::to_string(i));
  return out;
}

}  // namespace

TEST(Atom, ConstructionInternsOnce) {
  Args args{str("a"), num(1)};
  ATOM first("atom_p/2", &args, P::typeEDB);
  // Counted after the first construction, so any growth seen below would come from the second one.
  unsigned count = ATOM::Predicates.size();
  ATOM second("atom_p/2", &args, P::typeEDB);
  EXPECT_EQ(first.getIndex(), second.getIndex());
  EXPECT_EQ(ATOM::Predicates.size(), count);
  EXPECT_EQ(first.getArity(), 2u);
  EXPECT_EQ(first.getType(), P::typeEDB);
  EXPECT_NE(first.getParams()->data(), args.data());  // a copy
  EXPECT_EQ(std::vector<TERM>(first.getParams()->begin(), first.getParams()->end()), args);

  // An undefined type is a placeholder: the later IDB use settles it for the predicate, and a
  // further undefined use reads IDB back instead of resetting it.
  ATOM typed0("atom_t/0", nullptr, P::typeUndef);
  ATOM typed2("atom_t/0", nullptr, P::typeIDB);
  EXPECT_EQ(typed2.getType(), P::typeIDB);
  ATOM typedAgain0("atom_t/0", nullptr, P::typeUndef);
  EXPECT_EQ(typedAgain0.getType(), P::typeIDB);
  // The query type neither clashes nor changes anything.
  ATOM query("atom_t/0", nullptr, P::typeQuery);
  Args three{num(1), num(2), num(3)};
  // Three arguments against a predicate of arity 0 would be a clash for an ordinary type. As a
  // query the atom gets the known index, and the arity reported stays the registered 0.
  ATOM queryArity("atom_t/0", &three, P::typeQuery);
  EXPECT_EQ(queryArity.getIndex(), typed0.getIndex());
  EXPECT_EQ(queryArity.getArity(), 0u);
  EXPECT_EQ(query.getType(), P::typeIDB);
}

TEST(AtomDeathTest, ArityClashEndsWithStatus1) {
  Args two{num(1), num(2)}, three{num(1), num(2), num(3)};
  // The statement runs in a child process, so the exit and the names interned there leave this
  // process alone. "_sol" has no arity suffix, which lets one name arrive with two and then three
  // arguments.
  EXPECT_EXIT(
      {
        ATOM a("_sol", &two, P::typeIDB);
        ATOM b("_sol", &three, P::typeIDB);
      },
      testing::ExitedWithCode(1), "^_sol, first used with arity 2, now seen with arity 3\\.\n$");
}

TEST(AtomDeathTest, TypeClashIsInternalError) {
  // Going from undefined to IDB is accepted, so the first two atoms pass; the EDB use then
  // contradicts the settled IDB. The status is 99, for an internal error, where an arity clash
  // gives 1.
  EXPECT_EXIT(
      {
        ATOM a("atom_clash/0", nullptr, P::typeUndef);
        ATOM b("atom_clash/0", nullptr, P::typeIDB);
        ATOM c("atom_clash/0", nullptr, P::typeEDB);
      },
      testing::ExitedWithCode(99), "ATOM constructor");
}

TEST(Atom, CopiesAreDeep) {
  Args args{str("a")};
  ATOM original("atom_copy/1", &args, P::typeEDB);
  ATOM copy(original);
  // Starts with another predicate and no arguments, so the assignment has to replace both.
  ATOM assigned("atom_other/0", nullptr, P::typeEDB);
  assigned = original;
  // Changes the original after both copies were taken. If the write reached them, they would print
  // b as well.
  original.getParams()->at(0) = str("b");
  EXPECT_EQ(show(copy), "atom_copy(a)");
  EXPECT_EQ(show(assigned), "atom_copy(a)");
  EXPECT_EQ(show(original), "atom_copy(b)");
  // Self-assignment must keep the argument list; an assignment that released its own list before
  // reading the source would lose it.
  ATOM& self = assigned;
  assigned = self;
  EXPECT_EQ(show(assigned), "atom_copy(a)");
  ATOM moved(std::move(copy));
  EXPECT_EQ(show(moved), "atom_copy(a)");

  ATOM bare("atom_bare/1", nullptr, P::typeUndef);
  bare.setParams(&args);
  EXPECT_EQ(show(bare), "atom_bare(a)");
  bare.setParams(nullptr);
  EXPECT_EQ(bare.getParams(), nullptr);
}

TEST(Atom, PrintingAndEquality) {
  Args pa{str("a"), num(1)};
  Args none;
  ATOM p("atom_print/2", &pa, P::typeEDB);
  ATOM q("atom_q/0", nullptr, P::typeEDB);
  // An empty argument vector and a null pointer must give the same atom: same text, equal in
  // comparison and with the same hash, as a hash table needs for equal keys.
  ATOM qEmpty("atom_q/0", &none, P::typeEDB);
  ATOM bare("_sol_print", &pa, P::typeIDB);
  EXPECT_EQ(show(p), "atom_print(a,1)");
  EXPECT_EQ(show(q), "atom_q");
  EXPECT_EQ(show(qEmpty), "atom_q");
  EXPECT_EQ(show(bare), "_sol_print(a,1)");
  // The operator returns a three-way result, not a truth value: 0 for equal atoms, negative when
  // the left one orders first, positive when the right one does.
  EXPECT_EQ(q != qEmpty, 0);
  EXPECT_TRUE(q == qEmpty);
  EXPECT_EQ(ATOM_hasher()(q), ATOM_hasher()(qEmpty));

  Args pb{str("a"), num(2)};
  ATOM p2("atom_print/2", &pb, P::typeEDB);
  EXPECT_LT(p != p2, 0);
  EXPECT_GT(p2 != p, 0);
  EXPECT_LT(p != q, 0);  // predicate index first
  EXPECT_NE(ATOM_hasher()(p), ATOM_hasher()(p2));
  ATOM pAgain("atom_print/2", &pa, P::typeEDB);
  EXPECT_EQ(ATOM_hasher()(p), ATOM_hasher()(pAgain));
}

TEST(Atom, HashSpreadsSmallArguments) {
  // The atoms of a 100 x 100 grid differ only in small integer indices; a weak hash maps
  // them onto a few hundred values and the hash tables of the grounder into long chains.
  std::set<std::size_t> hashes, buckets;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      Args args{num(i), num(j)};
      std::size_t h = ATOM_hasher()(ATOM("atom_grid/2", &args, P::typeEDB));
      hashes.insert(h);
      // With 10000 hashes over 1031 buckets, about 9.7 land in each, so an even spread leaves
      // hardly a bucket empty. The bound of 1000 allows for a few.
      buckets.insert(h % 1031);
    }
  EXPECT_EQ(hashes.size(), 10000u);
  EXPECT_GT(buckets.size(), 1000u);
}

TEST(Atom, Instantiation) {
  // The last parameter states whether the function term is ground: false here because of _1, true
  // for the atom_f(b) built below.
  TERM fy = COMPLEX_TERM::makeFunction("atom_f", {var(1)}, false);
  Args args{var(0), fy, str("a")};
  ATOM p("atom_inst/3", &args, P::typeIDB);
  TERM subst[2] = {num(3), str("b")};
  ATOM bound(p, subst);
  EXPECT_EQ(show(bound), "atom_inst(3,atom_f(b),a)");
  // Substituting inside a function must give a term marked ground and with the same index as
  // atom_f(b) built directly, or equal terms would differ by index.
  const TERM& fb = bound.getParams()->at(1);
  EXPECT_TRUE(fb.getComplex().isGround());
  EXPECT_EQ(fb.getIndex(), COMPLEX_TERM::makeFunction("atom_f", {str("b")}, true).getIndex());

  // A default TERM marks a variable without a value. _0 therefore stays a variable while _1 is
  // still replaced inside atom_f.
  TERM partial[2] = {TERM(), str("b")};
  ATOM half(p, partial);
  EXPECT_EQ(show(half), "atom_inst(_0,atom_f(b),a)");
  EXPECT_TRUE(half.getParams()->at(0).isVar());

  ATOM q("atom_inst_q/0", nullptr, P::typeIDB);
  ATOM q2(q, subst);
  EXPECT_EQ(q2.getParams(), nullptr);
}

TEST(Atom, Complementary) {
  Args args{num(1)};
  ATOM pos("atom_c/1", &args, P::typeEDB);
  ATOM out("atom_c_out/0", nullptr, P::typeEDB);
  // Complements are found through the predicate table, so there is none until the name with the
  // minus sign is interned. The failed call leaves its output atom alone.
  EXPECT_FALSE(pos.occursComplementary());
  EXPECT_FALSE(pos.getComplementary(&args, out));
  EXPECT_EQ(show(out), "atom_c_out");  // untouched

  // Constructing this atom interns the name, and from then on the lookup works in both directions.
  ATOM neg("-atom_c/1", &args, P::typeEDB);
  EXPECT_TRUE(pos.occursComplementary());
  EXPECT_TRUE(neg.occursComplementary());
  Args other{num(2)};
  // The arguments come from the caller, not from the atom asked: pos holds 1, yet the result is
  // -atom_c(2).
  ASSERT_TRUE(pos.getComplementary(&other, out));
  EXPECT_EQ(out.getIndex(), neg.getIndex());
  EXPECT_EQ(show(out), "-atom_c(2)");
  ASSERT_TRUE(neg.getComplementary(&other, out));
  EXPECT_EQ(out.getIndex(), pos.getIndex());

  unsigned count = ATOM::Predicates.size();
  // Looking up an unknown name must fail without interning it, so the table size stays the same.
  EXPECT_FALSE(ATOM::getAtomByPredName("atom_never/1", &args, out));
  EXPECT_EQ(ATOM::Predicates.size(), count);
}

TEST(Atom, Censoring) {
  Args args{num(1)};
  ATOM p("cens_p/1", &args, P::typeEDB);
  ATOM np("-cens_p/1", &args, P::typeEDB);
  ATOM q("cens_q/1", &args, P::typeEDB);
  ATOM hidden("aux#cens|1", &args, P::typeIDB);
  // The flags are the expected results for the four atoms. Once a filter is set, names missing
  // from it are censored. The first filter lets -cens_p through with cens_p, the second does not,
  // and the hidden name stays censored even when listed.
  struct Case {
    const char* what;
    std::set<std::string> filter, pfilter;
    bool p, np, q, hidden;
  } cases[] = {
      {"no filters", {}, {}, false, false, false, true},
      {"-filter=cens_p", allArities("cens_p"), {}, false, false, true, true},
      {"-pfilter=cens_p", {}, allArities("cens_p"), false, true, true, true},
      {"-filter of a hidden name", allArities("aux#cens|1"), {}, true, true, true, true},
  };
  for (const Case& c : cases) {
    Filters f(c.filter, c.pfilter);
    EXPECT_EQ(p.isCensored(), c.p) << c.what;
    EXPECT_EQ(np.isCensored(), c.np) << c.what;
    EXPECT_EQ(q.isCensored(), c.q) << c.what;
    EXPECT_EQ(hidden.isCensored(), c.hidden) << c.what;
  }
}

TEST(Atom, BuiltinAccessors) {
  Args args{var(0), COMPLEX_TERM::makeFunction("atom_g", {var(1)}, false), var(2)};
  ATOM b("#atom_test_builtin", &args, P::typeBuiltin);
  EXPECT_FALSE(ATOM::Predicates.isHidden(b.getIndex()));
  // The arguments are _0, atom_g(_1) and _2. From 0 up, the bound counts leading arguments that
  // must be bound: 1 leaves the second and third as outputs. A negative bound counts outputs from
  // the end: -1 gives the third, -3 gives all, and -4 exceeds the three arguments and gives none.
  struct Case {
    int bound;
    bool out0, out1, out2;
  } cases[] = {
      {-1, false, false, true}, {0, true, true, true},    {1, false, true, true},
      {2, false, false, true},  {3, false, false, false}, {-3, true, true, true},
      {-4, false, false, false},
  };
  for (const Case& c : cases) {
    RegisteredBuiltin registered(b.getIndex(), c.bound);
    EXPECT_EQ(b.isBuiltinOutputVar(var(0)), c.out0) << c.bound;
    EXPECT_EQ(b.isBuiltinOutputVar(var(1)), c.out1) << c.bound;  // inside atom_g(_1)
    EXPECT_EQ(b.isBuiltinOutputVar(var(2)), c.out2) << c.bound;
    // _7 occurs in no argument, so it is no output whatever the bound.
    EXPECT_FALSE(b.isBuiltinOutputVar(var(7))) << c.bound;
    EXPECT_EQ(b.getBuiltinID(), 12);
  }
  {
    RegisteredBuiltin functional(b.getIndex(), 2, true);
    EXPECT_TRUE(b.isFunctionalBuiltin());
  }
  RegisteredBuiltin nonFunctional(b.getIndex(), 2, false);
  EXPECT_FALSE(b.isFunctionalBuiltin());
}

TEST(Atom, PrintWithoutObjectID) {
  Args args{str("o1"), str("a"), num(2)};
  Args onlyObject{str("o1")};
  ATOM plain("atom_obj/3", &args, P::typeIDB);
  EXPECT_EQ(show(plain), "atom_obj(o1,a,2)");
  std::ostringstream before;
  plain.printWithoutObjectID(before);
  EXPECT_EQ(before.str(), "atom_obj(o1,a,2)");

  // Built for its side effect: with the complementary name interned, the same call on the
  // unchanged plain atom now drops the first argument.
  ATOM neg("-atom_obj/3", &args, P::typeIDB);
  std::ostringstream after;
  plain.printWithoutObjectID(after);
  EXPECT_EQ(after.str(), "atom_obj(a,2)");

  ATOM single("atom_obj1/1", &onlyObject, P::typeIDB);
  ATOM singleNeg("-atom_obj1/1", &onlyObject, P::typeIDB);
  std::ostringstream bare;
  // Dropping the sole argument must drop the parentheses too.
  single.printWithoutObjectID(bare);
  EXPECT_EQ(bare.str(), "atom_obj1");
}

TEST(Atom, RenamedPredicatePrintsNewName) {
  Args args{num(1)};
  ATOM p("\"_atom_generated/1", &args, P::typeIDB);
  // The hash must not depend on the printed name, or atoms stored before a rename could no longer
  // be found.
  size_t hashBefore = ATOM_hasher()(p);
  ASSERT_TRUE(ATOM::Predicates.rename(p.getIndex(), "atom_pred0"));
  EXPECT_EQ(show(p), "atom_pred0(1)");
  EXPECT_EQ(ATOM_hasher()(p), hashBefore);  // hash tables keep working
  // The old name still leads to the renamed predicate, so no second entry appears.
  ATOM again("\"_atom_generated/1", &args, P::typeIDB);
  EXPECT_EQ(again.getIndex(), p.getIndex());
}

TEST(Atom, AggregatePayload) {
  ATOM agg("#count", nullptr, P::typeAggregate);
  EXPECT_TRUE(agg.isAggregate());
  EXPECT_EQ(agg.getAggregate(), nullptr);
  EXPECT_EQ(agg.getParams(), nullptr);
  AGGREGATEATOM payload;
  agg.setAggregate(&payload);
  ASSERT_NE(agg.getAggregate(), nullptr);
  // The atom holds its own copy of the payload, as do the copies and instances made from it below;
  // each pointer must differ from its source's.
  EXPECT_NE(agg.getAggregate(), &payload);
  ATOM copy(agg);
  ASSERT_NE(copy.getAggregate(), nullptr);
  EXPECT_NE(copy.getAggregate(), agg.getAggregate());
  TERM subst[1];
  ATOM instance(agg, subst);
  EXPECT_TRUE(instance.isAggregate());
  EXPECT_NE(instance.getAggregate(), nullptr);
  // Built from the index alone, the atom takes its aggregate type from the predicate table.
  ATOM byIndex(agg.getIndex(), nullptr);
  EXPECT_TRUE(byIndex.isAggregate());
  EXPECT_EQ(ATOM_hasher()(agg), ATOM_hasher()(instance));  // by the name alone
  copy = instance;
  EXPECT_NE(copy.getAggregate(), instance.getAggregate());
}

TEST(GroundAtom, Interning) {
  Args a1{num(1)}, a2{num(2)}, a3{num(3)};
  ATOM p1("gatom_p/1", &a1, P::typeEDB), p2("gatom_p/1", &a2, P::typeEDB),
      p3("gatom_p/1", &a3, P::typeEDB);
  // Other tests in the same process may have interned ground atoms already, so indices are checked
  // relative to the current table size.
  unsigned base = static_cast<unsigned>(GATOM::i2hTable.size());
  GATOM g1(p1), g2(p2), g3(p3);
  EXPECT_EQ(g1.getIndex(), base);
  EXPECT_EQ(g2.getIndex(), base + 1);
  EXPECT_EQ(g3.getIndex(), base + 2);
  EXPECT_EQ(GATOM(p1).getIndex(), base);
  EXPECT_EQ(GATOM(ATOM(p1)).getIndex(), base);
  EXPECT_EQ(GATOM::i2hTable.size(), base + 3u);
  EXPECT_EQ(GATOM::h2iTable.size(), base + 3u);
  EXPECT_TRUE(g2.getTheRealOne() == p2);
  EXPECT_EQ(show(g3), "gatom_p(3)");
  EXPECT_LT(g1 != g2, 0);

  // Entries stay in place while the table grows and rehashes.
  const ATOM* entry = GATOM::i2hTable[base];
  for (int i = 0; i < 5000; ++i) {
    // Values start at 100 and miss the 1 to 3 used above, so each atom is new: i = 7 is
    // gatom_p(107) with index base + 3 + 7.
    Args a{num(100 + i)};
    GATOM(ATOM(p1.getIndex(), &a));
  }
  EXPECT_EQ(entry, GATOM::i2hTable[base]);
  EXPECT_EQ(GATOM(p1).getIndex(), base);
  // Every atom keeps its index across the growth; an unknown one is not found.
  for (int i = 0; i < 5000; i += 7) {
    Args a{num(100 + i)};
    ATOM atom(p1.getIndex(), &a);
    ASSERT_EQ(GATOM::h2iTable.count(atom), 1u);
    ASSERT_EQ(GATOM(atom).getIndex(), base + 3 + static_cast<unsigned>(i));
    ASSERT_TRUE(*GATOM::i2hTable[base + 3 + i] == atom);
  }
  // The loop stopped at 5099, so this atom is unknown, and counting it must not add it: the size
  // stays at 3 + 5000 above base.
  Args unknown{num(99999)};
  EXPECT_EQ(GATOM::h2iTable.count(ATOM(p1.getIndex(), &unknown)), 0u);
  EXPECT_EQ(GATOM::h2iTable.size(), base + 5003u);
  EXPECT_EQ(show(GATOM(base)), "gatom_p(1)");
}

TEST(GroundAtomDeathTest, FreezeViolation) {
  Args a1{num(1)}, a2{num(2)};
  // Both atoms exist before the freeze, so what is tested is interning them as ground atoms. A
  // known one must still give its index, else the status is 5; a new one must end the process with
  // 99, and 6 would mean it was accepted. The frozen flag is set in the child process alone.
  ATOM known("gatom_f/1", &a1, P::typeEDB), fresh("gatom_f/1", &a2, P::typeEDB);
  EXPECT_EXIT(
      {
        unsigned index = GATOM(known).getIndex();
        GATOM::frozen = true;
        if (GATOM(known).getIndex() != index) std::exit(5);
        GATOM g(fresh);
        std::exit(6);
      },
      testing::ExitedWithCode(99), "freeze violation");
}
