// Benchmark program generator: writes one program of a family to standard output, the same
// text for the same family, size and seed on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// splitmix64: a fixed generator, so the programs do not depend on the standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n), n > 0.
  unsigned below(unsigned n) {
    return static_cast<unsigned>((static_cast<unsigned __int128>(next()) * n) >> 64);
  }

 private:
  std::uint64_t state;
};

struct Edge {
  unsigned from, to;
};

// m distinct directed edges between distinct nodes of 1..n, drawn uniformly.
std::vector<Edge> randomEdges(Random& random, unsigned n, unsigned m) {
  std::vector<Edge> edges;
  std::unordered_set<std::uint64_t> seen;
  std::uint64_t possible = static_cast<std::uint64_t>(n) * (n - 1);
  if (m > possible) m = static_cast<unsigned>(possible);
  while (edges.size() < m) {
    unsigned a = 1 + random.below(n), b = 1 + random.below(n);
    if (a == b || !seen.insert(static_cast<std::uint64_t>(a) << 32 | b).second) continue;
    edges.push_back({a, b});
  }
  return edges;
}

void nodes(unsigned n) {
  for (unsigned i = 1; i <= n; ++i) std::printf("node(%u).\n", i);
}

void facts(const char* name, const std::vector<Edge>& edges) {
  for (const Edge& e : edges) std::printf("%s(%u,%u).\n", name, e.from, e.to);
}

// Transitive closure over a sparse random graph: n nodes, 3n/2 edges.
void closure(Random& random, unsigned n) {
  facts("e", randomEdges(random, n, n + n / 2));
  std::puts("t(X,Y) :- e(X,Y).\nt(X,Z) :- t(X,Y), e(Y,Z).");
}

// Transitive closure over a sparse random graph of short forward hops (every node reaches a
// few of the next eight, around a ring): about n/4 semi-naive iterations.
void chain(Random& random, unsigned n) {
  std::vector<Edge> edges;
  for (unsigned i = 1; i <= n; ++i) {
    unsigned first = 1 + random.below(8);
    edges.push_back({i, (i - 1 + first) % n + 1});
    if (random.below(2)) {
      unsigned second = 1 + random.below(8);
      if (second != first) edges.push_back({i, (i - 1 + second) % n + 1});
    }
  }
  facts("e", edges);
  std::puts("t(X,Y) :- e(X,Y).\nt(X,Z) :- t(X,Y), e(Y,Z).");
}

// 3-colouring of a random graph: n nodes, 2n edges; one disjunctive guess per node and a
// constraint per edge and colour.
void colour(Random& random, unsigned n) {
  nodes(n);
  facts("edge", randomEdges(random, n, 2 * n));
  std::puts("col(X,red) | col(X,green) | col(X,blue) :- node(X).\n"
            ":- edge(X,Y), col(X,C), col(Y,C).");
}

// A Hamiltonian cycle guess: n nodes, 4n random edges plus a ring so that a cycle exists;
// at most one edge out of and into each node, every node reached from node 1.
void hamilton(Random& random, unsigned n) {
  nodes(n);
  std::vector<Edge> edges = randomEdges(random, n, 4 * n);
  std::unordered_set<std::uint64_t> seen;
  for (const Edge& e : edges) seen.insert(static_cast<std::uint64_t>(e.from) << 32 | e.to);
  for (unsigned i = 1; i <= n; ++i) {
    unsigned j = i % n + 1;
    if (i != j && seen.insert(static_cast<std::uint64_t>(i) << 32 | j).second)
      edges.push_back({i, j});
  }
  facts("edge", edges);
  std::puts("start(1).\n"
            "in(X,Y) | out(X,Y) :- edge(X,Y).\n"
            ":- in(X,Y), in(X,Z), Y != Z.\n"
            ":- in(X,Y), in(Z,Y), X != Z.\n"
            "reached(X) :- start(X).\n"
            "reached(Y) :- reached(X), in(X,Y).\n"
            ":- node(X), not reached(X).");
}

// Triangles in a denser graph: n nodes in blocks of 60, an edge inside a block with
// probability 1/2 and n sparse edges between blocks; edges go from the smaller node.
void triangles(Random& random, unsigned n) {
  const unsigned block = 60;
  std::vector<Edge> edges;
  for (unsigned start = 1; start <= n; start += block) {
    unsigned end = start + block - 1 < n ? start + block - 1 : n;
    for (unsigned a = start; a <= end; ++a)
      for (unsigned b = a + 1; b <= end; ++b)
        if (random.below(2)) edges.push_back({a, b});
  }
  for (const Edge& e : randomEdges(random, n, n))
    edges.push_back({e.from < e.to ? e.from : e.to, e.from < e.to ? e.to : e.from});
  facts("e", edges);
  std::puts("tri(X,Y,Z) :- e(X,Y), e(Y,Z), e(X,Z), X < Y, Y < Z.");
}

// Aggregates: n nodes, 4n weighted random edges; the number of neighbours of each node, and
// a guess of edges whose chosen weights per node must stay within a bound.
void aggregates(Random& random, unsigned n) {
  nodes(n);
  for (const Edge& e : randomEdges(random, n, 4 * n))
    std::printf("edge(%u,%u,%u).\n", e.from, e.to, 1 + random.below(9));
  std::puts("degree(X,N) :- node(X), #count{Y : edge(X,Y,W)} = N.\n"
            "sel(X,Y) | nsel(X,Y) :- edge(X,Y,W).\n"
            ":- node(X), #sum{W,Y : sel(X,Y), edge(X,Y,W)} > 12.");
}

// One component per predicate: a chain of propositional rules p0, p1 :- p0, ... (n atoms);
// the benchmark grounds it with the propositional grounder off, so each rule is a component.
void components(Random&, unsigned n) {
  std::puts("p0.");
  for (unsigned i = 1; i < n; ++i) std::printf("p%u :- p%u.\n", i, i - 1);
}

// Many non-ground rules, each its own component: n two-atom joins over 16 small relations of
// 6 random pairs each on the constants 1..6.
void rules(Random& random, unsigned n) {
  const unsigned relations = 16;
  for (unsigned k = 0; k < relations; ++k)
    for (const Edge& e : randomEdges(random, 6, 6)) std::printf("s%u(%u,%u).\n", k, e.from, e.to);
  for (unsigned i = 0; i < n; ++i)
    std::printf("r%u(X,Z) :- s%u(X,Y), s%u(Y,Z).\n", i, random.below(relations),
                random.below(relations));
}

// Stratified negation over n strata: each stratum holds the values of 1..8 that the one below
// does not hold.
void strata(Random&, unsigned n) {
  for (unsigned v = 1; v <= 8; ++v) std::printf("d(%u).\n", v);
  std::puts("p0(1).\np0(4).\np0(6).");
  for (unsigned i = 1; i < n; ++i) std::printf("p%u(X) :- d(X), not p%u(X).\n", i, i - 1);
}

// A join through the arguments of a function term: the 2n edges of a random graph on n nodes
// as h(f(From,To)), and the paths of length two.
void functions(Random& random, unsigned n) {
  for (const Edge& e : randomEdges(random, n, 2 * n)) std::printf("h(f(%u,%u)).\n", e.from, e.to);
  std::puts("r(X,Z) :- h(f(X,Y)), h(f(Y,Z)).");
}

// Recursion through arithmetic: the numbers 0..n, one per semi-naive iteration (the benchmark
// gives ostrel an integer bound of n).
void counting(Random&, unsigned n) {
  std::printf("num(0).\nnum(Y) :- num(X), Y = X + 1, X < %u.\n", n);
}

// n queens on an n by n board, a disjunctive guess per square and comparison constraints on
// rows, columns and both diagonals (the benchmark gives ostrel an integer bound of 2n).
void queens(Random&, unsigned n) {
  for (unsigned i = 1; i <= n; ++i) std::printf("d(%u).\n", i);
  std::puts("q(X,Y) | nq(X,Y) :- d(X), d(Y).\n"
            ":- q(X,Y), q(X,Z), Y < Z.\n"
            ":- q(X,Y), q(Z,Y), X < Z.\n"
            ":- q(X1,Y1), q(X2,Y2), X1 < X2, S = X1 + Y1, S = X2 + Y2.\n"
            ":- q(X1,Y1), q(X2,Y2), X1 < X2, D = X1 + Y2, D = X2 + Y1.");
}

// m distinct undirected edges {a, b} with a < b between nodes of 1..n, drawn uniformly.
std::vector<Edge> randomUndirected(Random& random, unsigned n, unsigned m) {
  std::vector<Edge> edges;
  std::unordered_set<std::uint64_t> seen;
  std::uint64_t possible = static_cast<std::uint64_t>(n) * (n - 1) / 2;
  if (m > possible) m = static_cast<unsigned>(possible);
  while (edges.size() < m) {
    unsigned a = 1 + random.below(n), b = 1 + random.below(n);
    if (a == b) continue;
    if (a > b) std::swap(a, b);
    if (!seen.insert(static_cast<std::uint64_t>(a) << 32 | b).second) continue;
    edges.push_back({a, b});
  }
  return edges;
}

// 3-colouring of a random graph near the hard region of the search: n nodes and 2.3n
// undirected edges.
void hardcolour(Random& random, unsigned n) {
  nodes(n);
  facts("edge", randomUndirected(random, n, static_cast<unsigned>(n * 23ull / 10)));
  std::puts("col(X,red) | col(X,green) | col(X,blue) :- node(X).\n"
            ":- edge(X,Y), col(X,C), col(Y,C).");
}

// Hamiltonian cycles of a random 2-out graph (each node joined to two others drawn at
// random, both directions as arcs): every node has degree two at least, near the edge
// density where cycles begin to exist. One arc in and one out of each node, all reached from node 1.
void hardhamilton(Random& random, unsigned n) {
  std::unordered_set<std::uint64_t> seen;
  std::vector<Edge> edges;
  for (unsigned a = 1; a <= n; ++a) {
    for (unsigned k = 0; k < 2;) {
      unsigned b = 1 + random.below(n);
      if (a == b) continue;
      ++k;
      std::uint64_t key = static_cast<std::uint64_t>(a < b ? a : b) << 32 | (a < b ? b : a);
      if (seen.insert(key).second) edges.push_back({a, b});
    }
  }
  nodes(n);
  for (const Edge& e : edges)
    std::printf("arc(%u,%u).\narc(%u,%u).\n", e.from, e.to, e.to, e.from);
  std::puts("in(X,Y) | out(X,Y) :- arc(X,Y).\n"
            ":- in(X,Y), in(X,Z), Y != Z.\n"
            ":- in(X,Y), in(Z,Y), X != Z.\n"
            "left(X) :- in(X,Y).\n"
            "entered(Y) :- in(X,Y).\n"
            ":- node(X), not left(X).\n"
            ":- node(X), not entered(X).\n"
            "reached(Y) :- in(1,Y).\n"
            "reached(Y) :- reached(X), in(X,Y).\n"
            ":- node(X), not reached(X).");
}

// A random exists-forall problem in disjunctive saturation form, not head-cycle-free: a
// guess of x1..xn restricted by 3n random clauses of three literals, all of y1..yn made true
// by w, and w derived by each of 2n terms of one x and two y literals; an answer set is an
// assignment of the x that meets the clauses and for which every assignment of the y meets
// some term.
void saturation(Random& random, unsigned n) {
  for (unsigned i = 1; i <= n; ++i) std::printf("x%u | nx%u.\n", i, i);
  for (unsigned j = 1; j <= n; ++j)
    std::printf("y%u | ny%u.\ny%u :- w.\nny%u :- w.\n", j, j, j, j);
  auto literal = [&](const char* name) {
    bool negated = random.below(2) != 0;
    unsigned index = 1 + random.below(n);
    return std::string(negated ? "n" : "") + name + std::to_string(index);
  };
  for (unsigned c = 0; c < 3 * n; ++c) {
    std::string a = literal("x"), b = literal("x"), d = literal("x");
    std::printf(":- %s, %s, %s.\n", a.c_str(), b.c_str(), d.c_str());
  }
  for (unsigned t = 0; t < 2 * n; ++t) {
    std::string a = literal("x"), b = literal("y"), c = literal("y");
    std::printf("w :- %s, %s, %s.\n", a.c_str(), b.c_str(), c.c_str());
  }
  std::puts(":- not w.");
}

// Minimum vertex cover of a random graph with n nodes and 2n undirected edges, the cover's
// size minimised by a weak constraint.
void cover(Random& random, unsigned n) {
  nodes(n);
  facts("edge", randomUndirected(random, n, 2 * n));
  std::puts("in(X) | out(X) :- node(X).\n"
            ":- edge(X,Y), out(X), out(Y).\n"
            ":~ in(X). [1:1]");
}

struct Family {
  const char* name;
  void (*write)(Random&, unsigned);
};

const Family Families[] = {{"closure", closure},     {"chain", chain},
                           {"colour", colour},       {"hamilton", hamilton},
                           {"triangles", triangles}, {"aggregates", aggregates},
                           {"components", components}, {"rules", rules},
                           {"strata", strata},         {"functions", functions},
                           {"counting", counting},     {"queens", queens},
                           {"hardcolour", hardcolour}, {"hardhamilton", hardhamilton},
                           {"saturation", saturation}, {"cover", cover}};

int usage() {
  std::fputs("usage: ostrel_bench_gen FAMILY SIZE [SEED]\nfamilies:", stderr);
  for (const Family& f : Families) std::fprintf(stderr, " %s", f.name);
  std::fputs("\nSIZE (at least 2) is the number of nodes, rules, strata, numbers, queens or variables; SEED defaults to 1.\n", stderr);
  return 2;
}

bool parseNumber(const char* text, unsigned long long& value) {
  char* end = nullptr;
  if (!*text || *text == '-') return false;
  value = std::strtoull(text, &end, 10);
  return *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  unsigned long long size = 0, seed = 1;
  if (!parseNumber(argv[2], size) || size < 2 || size > 100000000ull) return usage();
  if (argc == 4 && !parseNumber(argv[3], seed)) return usage();
  for (const Family& f : Families) {
    if (std::strcmp(f.name, argv[1]) != 0) continue;
    Random random(seed * 0x100000001B3ull + std::strlen(f.name));
    f.write(random, static_cast<unsigned>(size));
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return usage();
}
