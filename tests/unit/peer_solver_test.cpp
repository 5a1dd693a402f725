// Answer sets and optimal costs checked against independent peers: the aspif writer through
// clasp against the brute-force oracle, and the grounder through clasp against gringo.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/grammar.h"
#include "driver/program.h"
#include "driver/run.h"
#include "grounding/collecting_builder.h"
#include "grounding/grounding.h"
#include "model/aggregate.h"
#include "model/depgraph.h"
#include "model/predicates.h"
#include "rewriting/rewrite.h"
#include "tests/unit/aspif_writer.h"
#include "tests/unit/engine_solver.h"
#include "tests/unit/ground_fixture.h"
#include "tests/unit/program_fixture.h"

namespace {

// A solver of a collected ground program with the facts the grounder decided. The engine
// joins the comparison as one more entry of groundSolvers().
using GroundSolver =
    std::function<SolverResult(const GroundProgram&, const std::vector<std::string>& facts)>;

// Thrown by a solver for a program it does not take; the comparisons pass it over.
struct DeclinedProgram : std::runtime_error {
  explicit DeclinedProgram(const std::string& what) : std::runtime_error("declined: " + what) {}
};
bool declined(const std::string& result) { return result.rfind("error: declined:", 0) == 0; }

std::vector<std::pair<std::string, GroundSolver> > groundSolvers() {
  return {
      // aspif has no products: clasp passes over programs with #times.
      {"clasp", [](const GroundProgram& p, const std::vector<std::string>& f) {
         for (unsigned a = 0; a < GATOM::h2iTable.size(); ++a) {
           const AGGREGATEATOM* aggregate = GATOM(a).getTheRealOne().getAggregate();
           if (aggregate && aggregate->getFunction() &&
               aggregate->getFunction()->type == AGGREGATEFUNCTION::TIMES)
             throw DeclinedProgram("#times");
         }
         return solveAspif(writeAspif(p, f));
       }},
      {"engine", [](const GroundProgram& p, const std::vector<std::string>& f) {
         return solveByEngine(p, f);
       }},
  };
}

void clearGround() {
  clearGroundProgram();
  resetGroundAtoms();
}

// Grounds rule-language text in memory (integers bounded by maxInteger, -1 for none) into
// program; the true atoms the grounder decided go to facts. False when the text is refused.
bool groundInMemory(const std::string& text, int maxInteger, GroundProgram& program,
                    std::vector<std::string>& facts) {
  clearGround();
  MaxInteger = maxInteger;
  std::ostringstream stream;
  stream << text;
  if (!parseStringStream(stream)) return false;
  bool builtins = false, aggregates = false, negation = false;
  BasicRewriting(IDB, Constraints, WConstraints, builtins, aggregates, negation, false);
  computeNumberVars();
  DEPGRAPH<ATOM> graph(IDB, {}, DG_PREDICATE_LEVEL | DG_SPECIAL_ORDERING);
  CollectingOutputBuilder builder;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  bool grounded;
  {
    GROUNDING grounder(&graph);
    grounder.setOutputBuilder(&builder);
    grounder.init();
    bool invalid = false;
    grounded = grounder.Ground(invalid) && !invalid;
  }
  testing::internal::GetCapturedStdout();
  std::string errors = testing::internal::GetCapturedStderr();
  if (!grounded || haveToExit || !errors.empty()) return false;
  collectGroundProgram(program, facts);
  return true;
}

class PeerSolverTest : public ProgramFixture {
 protected:
  void SetUp() override {
    if (!haveExecutable("clasp")) GTEST_SKIP() << "clasp is not installed";
    ProgramFixture::SetUp();
    clearGround();
  }
  void TearDown() override {
    clearGround();
    MaxInteger = -1;
    ProgramFixture::TearDown();
  }
};

// ---- Random ground programs in the fixture's text form ----

std::string atomName(unsigned i) { return "a" + std::to_string(i); }

// A body of up to three literals over n atoms, sometimes with one aggregate over atoms below
// `below` (aggregates must not be recursive: head atoms are taken from `below` on).
std::string randomBody(std::mt19937& rng, unsigned n, unsigned below, bool aggregate) {
  std::vector<std::string> literals;
  unsigned count = rng() % 3;
  for (unsigned k = 0; k < count; ++k)
    literals.push_back(std::string(rng() % 3 == 0 ? "not " : "") + atomName(rng() % n));
  if (aggregate && below > 1) {
    static const char* kinds[] = {"count", "sum", "min", "max", "times"};
    std::string kind = kinds[rng() % 5], set;
    unsigned elements = 1 + rng() % 3;
    for (unsigned e = 0; e < elements; ++e) {
      if (!set.empty()) set += ", ";
      // sum may weigh negatively, times has zero and negative factors; min and max
      // compare any integers
      int weight = static_cast<int>(rng() % 5) - (kind == "count" ? 0 : 1);
      set += (kind == "count" ? "" : std::to_string(weight) + ":") + atomName(rng() % below);
    }
    int lower = static_cast<int>(rng() % 4) - 1, upper = lower + static_cast<int>(rng() % 3);
    std::string guard;
    switch (rng() % 3) {
      case 0: guard = std::to_string(lower) + " <= #" + kind + "{" + set + "} <= " + std::to_string(upper); break;
      case 1: guard = "#" + kind + "{" + set + "} >= " + std::to_string(lower); break;
      default: guard = "#" + kind + "{" + set + "} <= " + std::to_string(upper); break;
    }
    literals.push_back(std::string(rng() % 4 == 0 ? "not " : "") + guard);
  }
  std::string body;
  for (const std::string& l : literals) body += (body.empty() ? "" : ", ") + l;
  return body;
}

std::string randomGroundProgram(std::mt19937& rng) {
  unsigned n = 4 + rng() % 6, below = 2 + rng() % 2;
  std::string text;
  // The atoms below `below` are guessed first; aggregates read only them.
  for (unsigned a = 0; a < below; ++a)
    text += atomName(a) + " v " + atomName(a) + "x. ";
  unsigned rules = 2 + rng() % 5;
  for (unsigned k = 0; k < rules; ++k) {
    std::string head = atomName(below + rng() % (n - below));
    if (rng() % 3 == 0) head += " v " + atomName(below + rng() % (n - below));
    std::string body = randomBody(rng, n, below, rng() % 2 == 0);
    text += head + (body.empty() ? "" : " :- " + body) + ". ";
  }
  for (unsigned k = rng() % 3; k > 0; --k) {
    std::string body = randomBody(rng, n, below, rng() % 3 == 0);
    if (!body.empty()) text += ":- " + body + ". ";
  }
  for (unsigned k = rng() % 4; k > 0; --k) {
    std::string body = randomBody(rng, n, below, rng() % 3 == 0);
    if (!body.empty())
      text += ":~ " + body + ". [" + std::to_string(1 + rng() % 3) + ":" + std::to_string(1 + rng() % 3) + "] ";
  }
  return text;
}

TEST_F(PeerSolverTest, RandomGroundProgramsAgreeWithTheOracle) {
  std::mt19937 rng(37);
  for (int round = 0; round < 200; ++round) {
    std::string text = randomGroundProgram(rng);
    SCOPED_TRACE(text);
    resetGroundAtoms();
    GroundProgram program;
    parseGroundProgram(text, program);
    SolverResult expected = solveByOracle(program, {});
    for (const auto& [name, solve] : groundSolvers()) {
      try {
        ASSERT_EQ(solve(program, {}), expected) << name;
      } catch (const DeclinedProgram&) {
      }
    }
  }
}

// Differences found by the random ground comparison, in their reduced form.
TEST_F(PeerSolverTest, FoundGroundDifferencesStayFixed) {
  for (const char* text : {
           // A head atom listed twice stands once, as grounding collects it: a4 has no
           // support once a0 is false.
           "a0 v a0x. a1 v a1x. a4 v a3. a4 v a4 :- a0. a4 :- a1. a3 :- a0x.",
       }) {
    SCOPED_TRACE(text);
    resetGroundAtoms();
    GroundProgram program;
    parseGroundProgram(text, program);
    SolverResult expected = solveByOracle(program, {});
    for (const auto& [name, solve] : groundSolvers()) EXPECT_EQ(solve(program, {}), expected) << name;
  }
}

// ---- Random programs in the rule language, with their exact form for gringo ----
//
// Both texts mean the same: "v" becomes ";", a weak constraint [w:l] becomes [w@l] with an
// identifier of the statement and its variables as the tuple (each ground instance counts),
// an aggregate with only an upper guard gets the lower guard 0 it has here, a #min or #max
// literal (negated or not) also needs a non-empty set (#count >= 1), as it does here, and
// arithmetic results above the integer bound fail (an explicit <= bound). Aggregates read
// only guessed predicates, so they are never recursive.

struct Statement {
  std::string ours, theirs;
};

class RandomSource {
 public:
  explicit RandomSource(unsigned seed) : rng(seed) {}
  static constexpr int bound = 6;

  // Program text for both languages.
  std::pair<std::string, std::string> program() {
    std::vector<Statement> statements{{"d(1). d(2). d(3). n(-1). n(2).", "d(1). d(2). d(3). n(-1). n(2)."}};
    for (int x = 1; x <= 3; ++x)
      for (int y = 1; y <= 3; ++y)
        if (rng() % 3 == 0) {
          std::string fact = "e(" + std::to_string(x) + "," + std::to_string(y) + ").";
          statements.push_back({fact, fact});
        }
    for (unsigned k = 1 + rng() % 3; k > 0; --k) statements.push_back(guess());
    for (unsigned k = 1 + rng() % 4; k > 0; --k) statements.push_back(derived());
    for (unsigned k = rng() % 3; k > 0; --k) statements.push_back(constraint());
    for (unsigned k = rng() % 4; k > 0; --k) statements.push_back(weak(k));
    std::string ours, theirs;
    for (const Statement& s : statements) ours += s.ours + "\n", theirs += s.theirs + "\n";
    return {ours, theirs};
  }

 private:
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::string num(int v) { return std::to_string(v); }
  std::string maybeNot() { return pick(3) == 0 ? "not " : ""; }
  // A guessed unary predicate, strong negation included.
  std::string guessed() {
    static const char* names[] = {"p", "q", "-q", "r"};
    return names[pick(4)];
  }

  Statement guess() {
    switch (pick(6)) {
      case 0: {
        int lower = pick(2), upper = lower + pick(3);
        std::string guards[] = {"", num(lower) + " <= ", " <= " + num(upper)};
        int g = pick(3);
        std::string text = (g == 1 ? guards[1] : "") + "{p(X) : d(X)}" + (g == 2 ? guards[2] : "") + ".";
        return {text, text};
      }
      case 1: {
        std::string body = " :- d(X), " + maybeNot() + "p(X).";
        return {"q(X) v -q(X)" + body, "q(X) ; -q(X)" + body};
      }
      case 2: return {"r(X) :- d(X), not s(X). s(X) :- d(X), not r(X).", "r(X) :- d(X), not s(X). s(X) :- d(X), not r(X)."};
      case 3: return {"{v(X) : n(X)}.", "{v(X) : n(X)}."};
      case 4: {
        std::string text = num(pick(2)) + " <= {r(X) : d(X), X > 1; a} <= " + num(1 + pick(2)) + " :- " + maybeNot() + "b.";
        return {text, text};
      }
      default: {
        std::string body = " :- " + guessed() + "(X).";
        return {"r(X) v a" + body, "r(X) ; a" + body};
      }
    }
  }

  // An aggregate literal over guessed predicates; Y, when bound outside, may occur in the set.
  Statement aggregate(bool withY) {
    static const char* kinds[] = {"#count", "#sum", "#min", "#max"};
    std::string kind = kinds[pick(4)];
    std::string set = kind == "#sum" && pick(2) ? "X : v(X)" : "X : " + guessed() + "(X)";
    if (withY && pick(2)) set += ", X != Y";
    if (pick(3) == 0) set += ", not p(X)";
    std::string agg = kind + "{" + set + "}";
    int lower = pick(3), upper = lower + pick(3);
    std::string ours, theirs;
    switch (pick(6)) {
      case 0: ours = theirs = num(lower) + " <= " + agg + " <= " + num(upper); break;
      case 1: ours = theirs = agg + " >= " + num(lower); break;
      case 2: ours = agg + " <= " + num(upper), theirs = "0 <= " + ours; break;
      case 3: ours = agg + " < " + num(upper + 1), theirs = "0 <= " + ours; break;
      case 4: ours = theirs = agg + " > " + num(lower); break;
      default: ours = theirs = agg + " = " + num(lower); break;
    }
    std::string negation = maybeNot();
    ours = negation + ours;
    theirs = negation + theirs;
    if (kind == "#min" || kind == "#max") theirs += ", #count{" + set + "} >= 1";
    return {ours, theirs};
  }

  Statement derived() {
    switch (pick(9)) {
      case 0: return same("t(Y) :- " + guessed() + "(X), e(X,Y).");
      case 1: return same("t(Y) :- t(X), e(X,Y), " + maybeNot() + guessed() + "(Y).");
      case 2: return same("u(f(X)) :- d(X), " + maybeNot() + guessed() + "(X).");
      case 3: return same("c :- u(f(X)), X > " + num(pick(3)) + ".");
      case 4: {
        std::string op = pick(2) ? "+" : "*", body = "w(Z) :- " + guessed() + "(X), d(Y), Z = X " + op + " Y";
        return {body + ".", body + ", Z <= " + num(bound) + "."};
      }
      case 5: {
        Statement a = aggregate(false);
        return {"c :- " + a.ours + ".", "c :- " + a.theirs + "."};
      }
      case 6: {
        Statement a = aggregate(true);
        return {"t(Y) :- d(Y), " + a.ours + ".", "t(Y) :- d(Y), " + a.theirs + "."};
      }
      case 7: return same("b :- d(X), d(Y), X < Y, " + guessed() + "(Y), " + maybeNot() + guessed() + "(X).");
      default: {
        static const char* kinds[] = {"#count", "#max", "#min", "#sum"};
        std::string kind = kinds[pick(4)];
        std::string set = kind == "#sum" && pick(2) ? "{X : v(X)}" : "{X : " + guessed() + "(X)}";
        bool extreme = kind == "#max" || kind == "#min";
        return {"m(N) :- N = " + kind + set + ".",
                "m(N) :- N = " + kind + set + (extreme ? ", #count" + set + " >= 1." : ".")};
      }
    }
  }

  // The same text in both languages.
  Statement same(const std::string& text) { return {text, text}; }

  Statement constraint() {
    switch (pick(3)) {
      case 0: return same(":- " + guessed() + "(X), " + maybeNot() + "t(X).");
      case 1: return same(":- " + maybeNot() + "c, " + maybeNot() + "a.");
      default: {
        Statement a = aggregate(false);
        return {":- " + a.ours + ".", ":- " + a.theirs + "."};
      }
    }
  }

  Statement weak(unsigned id) {
    std::string weight = num(1 + pick(3)), level = num(1 + pick(3));
    std::string tag = "wc" + std::to_string(id) + "_" + std::to_string(counter++);
    switch (pick(4)) {
      case 3: {
        std::string body = "d(X), not " + guessed() + "(X)";
        return {":~ " + body + ". [" + weight + ":" + level + "]", ":~ " + body + ". [" + weight + "@" + level + ", " + tag + ", X]"};
      }
      case 0: {
        std::string body = guessed() + "(X), " + maybeNot() + "t(X)";
        return {":~ " + body + ". [" + weight + ":" + level + "]", ":~ " + body + ". [" + weight + "@" + level + ", " + tag + ", X]"};
      }
      case 1: {
        std::string body = maybeNot() + "c, " + maybeNot() + "a";
        return {":~ " + body + ". [" + weight + ":" + level + "]", ":~ " + body + ". [" + weight + "@" + level + ", " + tag + "]"};
      }
      default: {
        std::string body = "w(Z), " + maybeNot() + "m(Z)";
        return {":~ " + body + ". [" + weight + ":" + level + "]", ":~ " + body + ". [" + weight + "@" + level + ", " + tag + ", Z]"};
      }
    }
  }

  std::mt19937 rng;
  unsigned counter = 0;
};

// Runs f in a child process and returns what it wrote: grounding interns predicates (the
// auxiliary ones of aggregates included) for the whole process, so every program gets a
// process of its own, as it does when it is run.
std::string inChild(const std::function<std::string()>& f) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  std::fflush(stdout);
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return "no process";
  }
  if (child == 0) {
    close(fds[0]);
    std::string out;
    try {
      out = f();
    } catch (const std::exception& e) {
      out = std::string("error: ") + e.what();
    }
    for (std::size_t done = 0; done < out.size();) {
      ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return out;
}

// The results of the solvers on text grounded in memory, in one process of its own (see
// inChild), in their order; each one "refused" when grounding refuses the text, and an
// error's text when a solver fails.
std::vector<std::string> solvedInChild(const std::string& text, int maxInteger,
                                       const std::vector<std::pair<std::string, GroundSolver> >& solvers) {
  const char separator = '\x1e';
  std::string joined = inChild([&]() {
    GroundProgram program;
    std::vector<std::string> facts;
    bool grounded = groundInMemory(text, maxInteger, program, facts);
    std::string out;
    for (const auto& solver : solvers) {
      try {
        out += grounded ? describe(solver.second(program, facts)) : "refused";
      } catch (const std::exception& e) {
        out += std::string("error: ") + e.what();
      }
      out += separator;
    }
    return out;
  });
  std::vector<std::string> results;
  std::istringstream in(joined);
  for (std::string one; std::getline(in, one, separator);) results.push_back(one);
  results.resize(solvers.size(), "no result");
  return results;
}

// Compares every solver's result on the grounded text with expected; the oracle's too when
// the program is small enough for it (returns whether it was).
bool agree(const std::string& ours, int maxInteger, const std::string& expected) {
  auto solvers = groundSolvers();
  solvers.emplace_back("oracle", solveByOracle);
  std::vector<std::string> results = solvedInChild(ours, maxInteger, solvers);
  bool byOracle = results.back().find("too many atoms") == std::string::npos;
  if (!byOracle) results.pop_back(), solvers.pop_back();
  for (std::size_t k = 0; k < results.size(); ++k)
    if (!declined(results[k])) {
      EXPECT_EQ(results[k], expected) << solvers[k].first;
    }
  return byOracle;
}

// The grounded programs small enough for the oracle are also checked by it: the writer on
// what grounding really collects (facts, hidden atoms, strong negation).
TEST_F(PeerSolverTest, RandomSourceProgramsAgreeWithGringo) {
  if (!haveExecutable("gringo")) GTEST_SKIP() << "gringo is not installed";
  RandomSource source(37);
  int byOracle = 0;
  for (int round = 0; round < 200 && !HasFailure(); ++round) {
    auto [ours, theirs] = source.program();
    SCOPED_TRACE("round " + std::to_string(round) + ", ours:\n" + ours + "gringo's:\n" + theirs);
    byOracle += agree(ours, RandomSource::bound, describe(solveSource(theirs)));
  }
  EXPECT_GT(byOracle, 20);
}

// Differences found by the random comparison, in their reduced form (ours, gringo's).
TEST_F(PeerSolverTest, FoundDifferencesStayFixed) {
  if (!haveExecutable("gringo")) GTEST_SKIP() << "gringo is not installed";
  const std::pair<const char*, const char*> cases[] = {
      // A negated #min whose set may end empty needs a non-empty set in memory too.
      {"d(1). d(2). {p(X) : d(X)}. r(X) :- d(X), not s(X). s(X) :- d(X), not r(X).\n"
       "c :- not #min{X : r(X), not p(X)} > 1.",
       "d(1). d(2). {p(X) : d(X)}. r(X) :- d(X), not s(X). s(X) :- d(X), not r(X).\n"
       "c :- not #min{X : r(X), not p(X)} > 1, #count{X : r(X), not p(X)} >= 1."},
      {"{p(1); p(2)}. c :- not #max{X : p(X)} <= 1.",
       "{p(1); p(2)}. c :- not #max{X : p(X)} <= 1, #count{X : p(X)} >= 1."},
      // The assignment takes the smallest true value, m(3) when only r(3) holds.
      {"d(1). d(2). d(3). r(X) :- d(X), not s(X). s(X) :- d(X), not r(X).\n"
       "m(N) :- N = #min{X : r(X)}.",
       "d(1). d(2). d(3). r(X) :- d(X), not s(X). s(X) :- d(X), not r(X).\n"
       "m(N) :- N = #min{X : r(X)}, #count{X : r(X)} >= 1."},
  };
  for (const auto& [ours, theirs] : cases) {
    SCOPED_TRACE(ours);
    std::string expected = describe(solveSource(theirs));
    agree(ours, -1, expected);
  }
}

// The examples in the syntax both read ("v" is ";" there, [w:l] is [w@l]); objects.lp uses
// object syntax of its own, and the other files are front-end input.
TEST_F(PeerSolverTest, ExamplesAgreeWithGringo) {
  if (!haveExecutable("gringo")) GTEST_SKIP() << "gringo is not installed";
  std::string source = __FILE__;
  std::string root = source.substr(0, source.size() - std::string("tests/unit/peer_solver_test.cpp").size());
  for (const char* file : {"blocks.lp", "choice.lp", "closure.lp", "staff.lp"}) {
    SCOPED_TRACE(file);
    std::ifstream in(root + "examples/" + file);
    ASSERT_TRUE(in) << root + "examples/" + file;
    std::stringstream text;
    text << in.rdbuf();
    std::string ours = text.str(), theirs;
    bool inWeight = false;
    for (std::size_t k = 0; k < ours.size(); ++k) {
      inWeight = ours[k] == '[' || (inWeight && ours[k] != ']');
      if (ours.compare(k, 3, " v ") == 0) theirs += " ; ", k += 2;
      else theirs += inWeight && ours[k] == ':' ? '@' : ours[k];
    }
    std::string expected = describe(solveSource(theirs));
    agree(ours, -1, expected);
    EXPECT_NE(expected.rfind("0 answer sets", 0), 0u);
  }
}

}  // namespace
