// Function terms and lists, interned in TERM::Complexes: order, instantiation under a
// substitution, the walks over their variables, nesting level and printed form.
#pragma once

#include <cstdint>
#include <new>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "model/names_table.h"
#include "model/term.h"

class COMPLEX_TERM {
 public:
  enum KIND : int { FUNCTION = 0, LIST = 1 };

  // kind FUNCTION: functorOrTail is the functor's index in Functors; kind LIST: non-zero for
  // a list written [H|T], whose arguments are then exactly head and tail.
  COMPLEX_TERM(int kind, unsigned functorOrTail, std::vector<TERM> args, bool ground)
      : kind(kind), functorOrTail(functorOrTail), args(std::move(args)), ground(ground) {}

  // Interns a complex term and returns it as a kind-4 term.
  static TERM intern(const COMPLEX_TERM& term);
  // Interns a function term; the functor name is interned in Functors.
  static TERM makeFunction(const char* functor, std::vector<TERM> args, bool ground);
  // Interns a list. A ground list written [H|T] (elements = head, tail) is flattened into the
  // head followed by the tail list's elements.
  static TERM makeList(std::vector<TERM> elements, bool ground, bool headTail);

  int getKind() const { return kind; }
  bool isFunction() const { return kind == FUNCTION; }
  bool isList() const { return kind == LIST; }
  bool hasTail() const { return kind == LIST && functorOrTail != 0; }
  unsigned getFunctor() const { return functorOrTail; }
  const char* getFunctorName() const { return Functors.getName(functorOrTail); }
  const std::vector<TERM>& getArgs() const { return args; }
  bool isGround() const { return ground; }

  // The instance under a substitution, interned. Bound variables take their values, unbound
  // ones stay; [H|T] is flattened once its tail is a list. Ground when no variable remains.
  TERM bindVars(const TERM* subst) const;
  // The same for any term: a variable's binding (or itself), a complex term's instance.
  static TERM bindTerm(const TERM& t, const TERM* subst);

  // Whether t equals an argument at any depth (the term itself is not compared).
  bool includesTerm(TERM t) const;
  // Inserts every variable of the arguments, at any depth.
  void getComplexVars(std::set<TERM>& vars) const;
  // 1 plus the largest nesting level of the complex arguments.
  unsigned getNestingLevel() const;

  // Whether some variable inside (skipping ground subterms) is unbound: false in the array;
  // its entry >= position; its entry is the unbound marker.
  bool isUnbound(const bool* bound) const;
  bool isUnbound(const int* bindingPosition, int position) const;
  bool isUnbound(const TERM* subst) const;

  // Whether every [H|T] whose tail is a variable has that variable bound to a list.
  bool areListsProperlyBound(const TERM* subst) const;

  // Calls f(variable) for every variable occurrence, in argument order, depth first.
  template <class F>
  void foreachVar(F f) const {
    foreachVarRef(f);
  }

  // Order of TERM::Complexes: kind, functor or tail flag, then the argument lists.
  friend bool operator<(const COMPLEX_TERM& a, const COMPLEX_TERM& b) { return compareTo(a, b) < 0; }
  static int compareTo(const COMPLEX_TERM& a, const COMPLEX_TERM& b);

  static STRING_TABLE Functors;
  // "-maxnesting=" and "-maxlist=" (0 = no limit).
  static unsigned MaxNesting;
  static unsigned MaxList;

 private:
  template <class F>
  void foreachVarRef(F& f) const {
    for (const TERM& arg : args) {
      if (arg.isVar())
        f(arg);
      else if (arg.isComplex())
        arg.getComplex().foreachVarRef(f);
    }
  }

  int kind;
  unsigned functorOrTail;
  std::vector<TERM> args;
  bool ground;
};

std::ostream& operator<<(std::ostream& out, const COMPLEX_TERM& term);

// Complex term to dense index (in order of first insertion) and back. The terms lie in
// pages that never move, so references to them stay valid and a term is found from its
// index through the small page table alone; an open-addressing table of (hash, index)
// pairs finds them: no tree node per term and one hash per lookup.
class COMPLEX_TABLE {
 public:
  // Interns the term: (its index, false) when known, (the next index, true) when new.
  std::pair<unsigned, bool> add(const COMPLEX_TERM& term) {
    if (4 * (count + 1) > 3 * slots.size()) grow();
    const std::uint32_t hash = hashOf(term);
    std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    for (; slots[i].id != 0; i = (i + 1) & mask) {
      const SLOT& slot = slots[i];
      if (slot.hash == hash && COMPLEX_TERM::compareTo(getItem(slot.id - 1), term) == 0)
        return {slot.id - 1, false};
    }
    const unsigned index = count;
    if ((index & PageMask) == 0)
      pages.push_back(static_cast<COMPLEX_TERM*>(::operator new(PageSize * sizeof(COMPLEX_TERM))));
    new (pages.back() + (index & PageMask)) COMPLEX_TERM(term);
    ++count;
    slots[i] = SLOT{hash, index + 1};
    return {index, true};
  }

  // The term of index i (i < size()).
  const COMPLEX_TERM& getItem(unsigned i) const { return pages[i >> PageBits][i & PageMask]; }
  unsigned size() const { return count; }

  COMPLEX_TABLE() = default;
  COMPLEX_TABLE(const COMPLEX_TABLE&) = delete;
  COMPLEX_TABLE& operator=(const COMPLEX_TABLE&) = delete;
  ~COMPLEX_TABLE() {
    for (unsigned i = 0; i < count; ++i) pages[i >> PageBits][i & PageMask].~COMPLEX_TERM();
    for (COMPLEX_TERM* page : pages) ::operator delete(page);
  }

 private:
  using SLOT = HASH_SLOT;
  static constexpr unsigned PageBits = 8;
  static constexpr unsigned PageSize = 1u << PageBits;
  static constexpr unsigned PageMask = PageSize - 1;

  // Agrees with COMPLEX_TERM::compareTo: a list's tail flag, not its value, and the unbound
  // marker whatever its index.
  static std::uint32_t hashOf(const COMPLEX_TERM& term) {
    std::uint64_t h = static_cast<std::uint64_t>(term.getKind()) * 0x9E3779B97F4A7C15ull;
    std::uint64_t functor = term.isList() ? (term.hasTail() ? 1 : 0) : term.getFunctor();
    h = (h ^ functor) * 0xBF58476D1CE4E5B9ull;
    for (const TERM& t : term.getArgs()) {
      std::uint64_t word = static_cast<std::uint64_t>(t.getKind()) << 32;
      if (!t.isNull()) word |= t.getIndex();
      h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>(h >> 32);
  }

  void grow() { growHashSlots(slots); }

  std::vector<COMPLEX_TERM*> pages;
  unsigned count = 0;
  std::vector<SLOT> slots;
};

// Calls f(variable) for every variable occurrence among the terms, inside function terms and
// lists at any depth, in argument order.
template <class LIST, class F>
void forEachVariable(const LIST& terms, F f) {
  for (const TERM& t : terms) {
    if (t.isVar())
      f(t);
    else if (t.isComplex())
      t.getComplex().foreachVar(f);
  }
}
