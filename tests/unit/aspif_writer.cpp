// The aspif writer of collected ground programs, the runs of clasp and gringo with a small
// reader of their JSON output, and the oracle's result in the same form.
#include "tests/unit/aspif_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "driver/program.h"
#include "grounding/printer_output_builder.h"
#include "model/aggregate.h"
#include "model/aggregate_function.h"
#include "model/predicates.h"
#include "tests/unit/brute_force.h"

namespace {

bool isAggregate(const GATOM& a) {
  return a.getTheRealOne().getType() == PREDICATE_NAMES::typeAggregate;
}

// An aggregate atom must not come here through writeAspif or solveByOracle: both test isAggregate
// first.
std::string nameOf(const GATOM& a) { return PrinterOutputBuilder::getFullName(a.getTheRealOne()); }

// Statement lines of one aspif program; atoms 1..size are the ground atoms by index + 1,
// auxiliary atoms follow.
class AspifText {
 public:
  explicit AspifText(unsigned atoms) : next(atoms + 1) {}
  // The index is shifted by one because a negated literal is written as the negative number, and 0
  // has no negative: index 0 becomes atom 1, and its complement -1.
  static int atomOf(const GATOM& a) { return static_cast<int>(a.getIndex()) + 1; }
  static int literalOf(const GLITERAL& l) { return l.isNegative() ? -atomOf(l.getAtom()) : atomOf(l.getAtom()); }
  // Hands out size + 1, size + 2 and so on, so an auxiliary atom cannot collide with a ground atom
  // as long as the table of ground atoms had its final size when the constructor ran.
  int fresh() { return next++; }

  // An empty head makes the statement a constraint, an empty body makes it a fact, and several
  // head atoms form a disjunction. For example, rule({3}, {1, -2}) writes "1 0 1 3 0 2 1 -2".
  void rule(const std::vector<int>& head, const std::vector<int>& body) {
    out << "1 0 " << head.size();
    for (int h : head) out << ' ' << h;
    out << " 0 " << body.size();
    for (int b : body) out << ' ' << b;
    out << '\n';
  }
  // head :- bound <= sum of the weights of the true literals.
  void weightRule(int head, long long bound, const std::vector<std::pair<int, long long> >& body) {
    out << "1 0 1 " << head << " 1 " << bound << ' ' << body.size();
    for (const auto& [l, w] : body) out << ' ' << l << ' ' << w;
    out << '\n';
  }
  void minimize(long long priority, int literal, long long weight) {
    out << "2 " << priority << " 1 " << literal << ' ' << weight << '\n';
  }
  // The name goes out behind its length in bytes, so commas, blanks or quotes in it need no
  // escaping.
  void show(const std::string& name, int atom) {
    out << "4 " << name.size() << ' ' << name << " 1 " << atom << '\n';
  }
  // The header and the closing 0 are added here and not stored in out, so statements may be
  // appended in any order before the call.
  std::string text() const { return "asp 1 0 0\n" + out.str() + "0\n"; }

 private:
  int next;
  std::ostringstream out;
};

// A null body gives an empty list, which rule() writes as a body that holds unconditionally.
std::vector<int> literals(const TCONJUNCTION<GLITERAL>* body) {
  std::vector<int> result;
  if (body)
    for (const GLITERAL& l : *body) result.push_back(AspifText::literalOf(l));
  return result;
}

// COUNT and SUM: g :- low, not high with low the weight body sum >= L and high sum >= U + 1;
// a negative weight w of element x counts -w for not x, which adds -w to both bounds.
void writeSumLike(AspifText& out, int g, const AGGREGATESET& set, bool count, long long lower,
                  long long upper) {
  std::vector<std::pair<int, long long> > body;
  long long offset = 0, total = 0;
  for (const AGGREGATESET::ELEMENT& e : set.elements) {
    long long w = count ? 1 : e.first.getInt();
    int x = AspifText::atomOf(e.second);
    if (w < 0) {
      offset -= w;
      body.emplace_back(-x, -w);
      total -= w;
    } else {
      body.emplace_back(x, w);
      total += w;
    }
  }
  std::vector<int> gBody;
  // A bound of 0 or less is met by any choice of literals, since the rewritten weights are not
  // negative; the low atom is then left out.
  if (lower + offset > 0) {
    int low = out.fresh();
    out.weightRule(low, lower + offset, body);
    gBody.push_back(low);
  }
  // total is the largest weight the body can reach. When U + 1 lies beyond it the upper guard
  // cannot be broken, and no high atom is needed. If both tests fail, g becomes a fact.
  if (upper + 1 + offset <= total) {
    int high = out.fresh();
    out.weightRule(high, upper + 1 + offset, body);
    gBody.push_back(-high);
  }
  out.rule({g}, gBody);
}

// MIN and MAX: g :- in, not beyond; in holds when an element value in [L, U] is true, beyond
// when a true value lies past the guard the function cannot come back from.
void writeExtreme(AspifText& out, int g, const AGGREGATESET& set, bool isMax, long long lower,
                  long long upper) {
  int in = out.fresh(), beyond = out.fresh();
  for (const AGGREGATESET::ELEMENT& e : set.elements) {
    long long v = e.first.getInt();
    int x = AspifText::atomOf(e.second);
    if (lower <= v && v <= upper) out.rule({in}, {x});
    if (isMax ? v > upper : v < lower) out.rule({beyond}, {x});
  }
  out.rule({g}, {in, -beyond});
}

// Defines the aggregate's own atom by rules, so that bodies can refer to it like an ordinary atom.
// Both guards are read as integers and taken as inclusive.
void writeAggregate(AspifText& out, const GATOM& atom) {
  const AGGREGATEATOM& aggregate = *atom.getTheRealOne().getAggregate();
  const AGGREGATEFUNCTION* f = aggregate.getFunction();
  // Stands in for a function without a set, so that the writers can iterate without a null test.
  static const AGGREGATESET none;
  const AGGREGATESET& set = f->getSet() ? *f->getSet() : none;
  long long lower = aggregate.lowerGuard.first.getInt(), upper = aggregate.upperGuard.first.getInt();
  int g = AspifText::atomOf(atom);
  switch (f->type) {
    case AGGREGATEFUNCTION::COUNT: writeSumLike(out, g, set, true, lower, upper); break;
    case AGGREGATEFUNCTION::SUM: writeSumLike(out, g, set, false, lower, upper); break;
    case AGGREGATEFUNCTION::MAX: writeExtreme(out, g, set, true, lower, upper); break;
    case AGGREGATEFUNCTION::MIN: writeExtreme(out, g, set, false, lower, upper); break;
    default: throw std::runtime_error("aggregate kind not written as aspif");
  }
}

// ---- A minimal JSON reader: objects, arrays, strings, numbers and words. ----

struct Json {
  enum Kind { NUMBER, STRING, ARRAY, OBJECT, WORD } kind = WORD;
  long long number = 0;
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json> > members;
  // Returns the first member of that name, or null when there is none. The pointer leads into this
  // object and is valid only while the object lives unchanged.
  const Json* member(const std::string& key) const {
    for (const auto& [k, v] : members)
      if (k == key) return &v;
    return nullptr;
  }
};

// Recursive descent over one string with the single position i. The string is held by reference
// and must outlive the reader. Input that ends too early raises an exception through at().
class JsonReader {
 public:
  explicit JsonReader(const std::string& s) : s(s) {}
  // Reads one value and leaves i just behind it; whatever follows in the text is not looked at.
  // Containers call value() again for their contents.
  Json value() {
    skip();
    Json j;
    if (at('{')) {
      j.kind = Json::OBJECT;
      ++i;
      // skip() runs before each test, so blanks before the closing brace and an empty object both
      // work. Commas are optional here, which keeps the loop simple.
      while (skip(), !at('}')) {
        std::string key = string();
        skip();
        expect(':');
        j.members.emplace_back(key, value());
        skip();
        if (at(',')) ++i;
      }
      ++i;
    } else if (at('[')) {
      j.kind = Json::ARRAY;
      ++i;
      while (skip(), !at(']')) {
        j.items.push_back(value());
        skip();
        if (at(',')) ++i;
      }
      ++i;
    } else if (at('"')) {
      j.kind = Json::STRING;
      j.text = string();
    } else if (at('-') || (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))) {
      j.kind = Json::NUMBER;
      std::size_t used = 0;
      // Only the integer part is kept: 0.012 gives 0, and the loop below steps over ".012". The
      // substring limits the copy to 24 characters instead of the whole remaining output.
      j.number = std::stoll(s.substr(i, 24), &used);
      i += used;
      // a fraction or exponent (times) is not needed
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) ||
                              std::strchr(".eE+-", s[i]) != nullptr))
        ++i;
    } else {
      while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) j.text += s[i++];
      // No letter was consumed, so the character starts no known kind of value. Without this test
      // an array loop would call value() at the same position forever.
      if (j.text.empty()) fail();
    }
    return j;
  }

 private:
  bool at(char c) const {
    // Callers may index s[i] after at() has returned, because the end of the input throws here.
    if (i >= s.size()) fail();
    return s[i] == c;
  }
  void expect(char c) {
    if (!at(c)) fail();
    ++i;
  }
  void skip() {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  // Turns \n into a line break and otherwise drops the backslash and keeps the character after it,
  // which restores the quotes and backslashes inside atom names.
  std::string string() {
    expect('"');
    std::string r;
    while (!at('"')) {
      if (s[i] == '\\') {
        ++i;
        if (at('n')) r += '\n';
        else r += s[i];
        ++i;
      } else {
        r += s[i++];
      }
    }
    ++i;
    return r;
  }
  [[noreturn]] void fail() const {
    throw std::runtime_error("unreadable solver output at " + std::to_string(i) + ": " + s.substr(0, 400));
  }
  const std::string& s;
  std::size_t i = 0;
};

std::string runCommand(const std::string& command) {
  // The pipe is closed by pclose on every way out, exceptions included. The exit status is not
  // examined: clasp also ends with nonzero codes after successful runs, so callers judge the
  // output text.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

// A file that holds text and is removed again.
class TempFile {
 public:
  explicit TempFile(const std::string& text) {
    char name[] = "/tmp/ostrel_peer_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("cannot create a temporary file");
    close(fd);
    path = name;
    // The stream is a temporary, flushed and closed at the end of this statement, so the text is
    // complete before a command opens the path. The object has to stay alive until that command
    // has finished.
    std::ofstream(path) << text;
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string path;
};

// The priorities of the minimize statements, highest first (the order of clasp's costs).
std::vector<long long> priorities(const std::string& aspif) {
  std::set<long long> found;
  std::istringstream in(aspif);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    long long kind, priority;
    // Lines that do not start with two numbers, such as the header and the closing 0, fail the
    // extraction and are skipped. Statements of equal priority count as one level, matching the
    // single cost clasp reports for them.
    if (fields >> kind >> priority && kind == 2) found.insert(priority);
  }
  return std::vector<long long>(found.rbegin(), found.rend());
}

}  // namespace

std::string describe(const SolverResult& result) {
  std::ostringstream out;
  out << result.answerSets.size() << " answer sets";
  for (const auto& [level, cost] : result.optimum) out << ", level " << level << " cost " << cost;
  out << ":\n";
  for (const auto& set : result.answerSets) {
    out << " {";
    for (const std::string& a : set) out << ' ' << a;
    out << " }\n";
  }
  return out.str();
}

std::string writeAspif(const GroundProgram& program, const std::vector<std::string>& facts) {
  // Every ground atom must be in the table before this point, as auxiliary numbers start right
  // after its size.
  unsigned size = static_cast<unsigned>(GATOM::h2iTable.size());
  AspifText out(size);
  std::map<std::string, int> shown;
  for (unsigned a = 0; a < size; ++a) {
    GATOM atom(a);
    if (isAggregate(atom)) {
      writeAggregate(out, atom);
      continue;
    }
    std::string name = nameOf(atom);
    if (!name.empty() && name[0] != '#') shown[name] = AspifText::atomOf(atom);
  }
  for (const std::string& f : facts) {
    // A fact whose text equals the name of a ground atom takes over that atom's number, so rules
    // that mention the atom see it as true. Other facts get a fresh number; the 0 is only a
    // placeholder until then.
    auto [it, added] = shown.emplace(f, 0);
    if (added) it->second = out.fresh();
    out.rule({it->second}, {});
  }
  for (const auto& [name, atom] : shown) {
    out.show(name, atom);
    // count() is asked first, so the lookup by operator[] finds an existing key and does not
    // insert while the map is being walked.
    if (name[0] == '-' && shown.count(name.substr(1))) out.rule({}, {atom, shown[name.substr(1)]});
  }
  for (const GRULE& r : program.rules) {
    std::vector<int> head;
    if (r.hasHead())
      for (const GATOM& h : *r.getHead()) head.push_back(AspifText::atomOf(h));
    out.rule(head, literals(r.getBody()));
  }
  for (const GCONSTRAINT& c : program.constraints) out.rule({}, literals(&c));
  for (const GWEAKCONSTRAINT& w : program.weakConstraints) {
    // Each weak constraint gets its own atom, so two with the same body and weight are both paid.
    // One without literals makes the atom a fact, and its weight is added to every answer set.
    int b = out.fresh();
    out.rule({b}, literals(&w));
    out.minimize(w.getLevel().getInt(), b, w.getWeight().getInt());
  }
  return out.text();
}

bool haveExecutable(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

SolverResult solveAspif(const std::string& aspif, std::uint64_t costScale) {
  std::vector<long long> levels = priorities(aspif);
  TempFile file(aspif);
  // Standard error is merged into the output so that the exceptions below can quote clasp's own
  // message.
  std::string output = runCommand("clasp --outf=2 -n 0 " +
                                  std::string(levels.empty() ? "" : "--opt-mode=optN ") +
                                  file.path + " 2>&1");
  Json json = JsonReader(output).value();
  const Json* result = json.member("Result");
  if (!result || result->text == "UNKNOWN") throw std::runtime_error("clasp failed: " + output.substr(0, 400));
  SolverResult answer;
  const Json* calls = json.member("Call");
  // No call or no witnesses, as for an unsatisfiable program, yields a result without answer sets
  // and is not an error.
  if (!calls || calls->items.empty()) return answer;
  const Json* witnesses = calls->items.back().member("Witnesses");
  if (!witnesses) return answer;
  // Every witness with the smallest cost vector (highest priority first); with optN the
  // optimal models are enumerated after the optimum has been proved.
  std::vector<long long> best;
  bool first = true;
  for (const Json& w : witnesses->items) {
    std::vector<long long> costs;
    if (const Json* c = w.member("Costs"))
      for (const Json& v : c->items) costs.push_back(v.number);
    // Costs {5}, {3}, {3} in this order: the first model is stored, the second clears it, the
    // third joins the second. Without minimize statements all cost vectors are empty and equal, so
    // every witness stays.
    if (!first && costs > best) continue;
    if (first || costs < best) answer.answerSets.clear();
    best = costs;
    first = false;
    std::vector<std::string> atoms;
    if (const Json* v = w.member("Value"))
      for (const Json& a : v->items) atoms.push_back(a.text);
    // The names are sorted because the result compares them as vectors, where a different order
    // would count as a different answer set.
    std::sort(atoms.begin(), atoms.end());
    answer.answerSets.insert(atoms);
  }
  // The k-th cost belongs to the k-th highest priority, which is why levels is sorted downwards.
  for (std::size_t k = 0; k < best.size() && k < levels.size(); ++k)
    if (best[k] != 0) answer.optimum[static_cast<unsigned>(levels[k])] = static_cast<std::uint64_t>(best[k]) * costScale;
  return answer;
}

SolverResult solveSource(const std::string& text) {
  TempFile file(text);
  std::string aspif = runCommand("gringo --output=intermediate " + file.path + " 2>/dev/null");
  // Since standard error was discarded and the exit status is unknown, the header is the sign that
  // gringo produced a program.
  if (aspif.rfind("asp ", 0) != 0) throw std::runtime_error("gringo failed on:\n" + text);
  // A whole weight of 2 thus becomes 2000, comparable with the thousandths of the other results.
  return solveAspif(aspif, 1000);
}

SolverResult solveByOracle(const GroundProgram& program, const std::vector<std::string>& facts) {
  std::vector<std::string> names;
  // names is indexed like the atoms of a brute force answer set. Aggregates get an empty name,
  // which keeps the positions aligned and leaves them out of the listing below.
  for (unsigned a = 0; a < GATOM::h2iTable.size(); ++a) names.push_back(isAggregate(GATOM(a)) ? "" : nameOf(GATOM(a)));
  std::vector<std::pair<std::vector<std::string>, std::vector<std::uint64_t> > > consistent;
  for (const BruteForceAnswerSet& s : bruteForceAnswerSets(program)) {
    std::set<std::string> atoms(facts.begin(), facts.end());
    for (std::size_t a = 0; a < names.size(); ++a)
      if (s.atoms[a] && !names[a].empty() && names[a][0] != '#') atoms.insert(names[a]);
    bool clash = false;
    for (const std::string& a : atoms)
      if (a[0] == '-' && atoms.count(a.substr(1))) clash = true;
    // Sets with both p and -p are dropped before costs are compared, otherwise a cheap
    // inconsistent set could displace the real optimum. This mirrors the constraints writeAspif
    // adds for such pairs.
    if (!clash) consistent.emplace_back(std::vector<std::string>(atoms.begin(), atoms.end()), s.costs);
  }
  // Costs compared from the highest level down.
  auto key = [](std::vector<std::uint64_t> c) { return std::vector<std::uint64_t>(c.rbegin(), c.rend()); };
  SolverResult result;
  std::vector<std::uint64_t> best;
  for (const auto& [atoms, costs] : consistent)
    if (result.answerSets.empty() || key(costs) < best) result.answerSets = {}, best = key(costs), result.answerSets.insert(atoms);
    else if (key(costs) == best) result.answerSets.insert(atoms);
  // best is in reversed order: with costs {500, 0, 2000} it is {2000, 0, 500}, giving level 3 cost
  // 2000 and level 1 cost 500, while the zero of level 2 is left out.
  for (std::size_t k = 0; k < best.size(); ++k)
    if (best[k] != 0) result.optimum[static_cast<unsigned>(best.size() - k)] = best[k];
  return result;
}

// Reads the grounder's global collections, so it has to run after grounding and before they are
// cleared. Previous contents of both arguments are discarded.
void collectGroundProgram(GroundProgram& program, std::vector<std::string>& facts) {
  program = GroundProgram{};
  program.rules.assign(GroundIDB.begin(), GroundIDB.end());
  program.constraints.assign(GroundConstraints.begin(), GroundConstraints.end());
  program.weakConstraints.assign(GroundWConstraints.begin(), GroundWConstraints.end());
  // Weak constraints that the facts violate already stand without literals: every answer
  // set pays them.
  program.weakConstraints.insert(program.weakConstraints.end(), ViolatedWConstraints.begin(),
                                 ViolatedWConstraints.end());
  for (const auto& w : program.weakConstraints)
    program.levels = std::max(program.levels, static_cast<unsigned>(w.getLevel().getInt()));
  facts.clear();
  // Facts are kept as printed text, since writeAspif and solveByOracle match them with ground
  // atoms by name.
  auto take = [&](const ATOM& a) {
    if (a.isCensored() || a.getType() == PREDICATE_NAMES::typeAggregate) return;
    std::ostringstream name;
    name << a;
    facts.push_back(name.str());
  };
  EDB.foreach(take);
  I.positive.foreach(take);
}
