// Terms: a kind and an index into an interning table, with their order, hash and printed
// form; the per-rule variable numbering; the integer bound.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "model/integer_table.h"
#include "model/names_table.h"

class COMPLEX_TERM;
class COMPLEX_TABLE;

class TERM {
 public:
  // The kind codes take part in the term order, so their values are fixed.
  enum class KIND : int { VARIABLE = 0, STRING = 1, INTEGER = 2, NULLCONST = 3, COMPLEX = 4 };

  // The unbound marker: an empty slot of a substitution.
  TERM() : kind(KIND::NULLCONST), index(0) {}
  // A term made from kind and index directly: a variable (its number), the unbound marker
  // (index 0) or a complex term (its index in Complexes).
  TERM(KIND k, unsigned i) : kind(k), index(i) {}
  // An integer constant; the second argument carries nothing.
  TERM(int value, int);
  // A string constant with the text as given.
  explicit TERM(const char* text);

  KIND getKind() const { return kind; }
  unsigned getIndex() const { return index; }
  bool isVar() const { return kind == KIND::VARIABLE; }
  bool isString() const { return kind == KIND::STRING; }
  bool isInt() const { return kind == KIND::INTEGER; }
  bool isNull() const { return kind == KIND::NULLCONST; }
  bool isComplex() const { return kind == KIND::COMPLEX; }

  // The value of an integer term, the text of a string constant, the structure of a complex
  // term; each only for a term of that kind.
  int getInt() const { return Integers.getItem(index); }
  const char* getText() const { return Strings.getName(index); }
  const COMPLEX_TERM& getComplex() const;

  // Three-way order: negative, zero or positive as this term orders before, equal to or after
  // the other. Kinds first, then numbers, interning indices or integer values.
  int operator!=(const TERM& other) const {
    if (kind != other.kind) return kind < other.kind ? -1 : 1;
    if (index == other.index) return 0;
    if (kind == KIND::INTEGER) {
      int a = getInt(), b = other.getInt();
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (kind == KIND::NULLCONST) return 0;
    return index < other.index ? -1 : (index > other.index ? 1 : 0);
  }
  bool operator==(const TERM& other) const {
    return kind == other.kind && (index == other.index || kind == KIND::NULLCONST);
  }
  bool operator<(const TERM& other) const { return (*this != other) < 0; }

  // A term on the heap by itself (the parser's values, made and deleted by the million)
  // comes from a pool of its size.
  static void* operator new(std::size_t size);
  static void operator delete(void* object, std::size_t size);
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}

  // Raises max to the largest variable number inside the term, at any depth; true when the
  // term is or holds a variable.
  bool getMaxVar(unsigned& max) const;

  // The per-term hash value (integers by their table index, never their value).
  unsigned hashValue() const {
    switch (kind) {
      case KIND::INTEGER: return ~index;
      case KIND::COMPLEX: return index + 2147483647u;
      case KIND::STRING: return index;
      default: return 0;
    }
  }

  static STRING_TABLE Strings;
  static INTEGER_TABLE Integers;
  static COMPLEX_TABLE Complexes;  // defined with COMPLEX_TERM
  // Written before a variable's number.
  static char varPrefix;

 private:
  KIND kind;
  unsigned index;
};

static_assert(sizeof(TERM) == 8, "a term is two 32-bit words");

struct TERM_hasher {
  std::size_t operator()(const TERM& t) const { return t.hashValue(); }
};

std::ostream& operator<<(std::ostream& out, const TERM& t);
// The terms joined by ",", nothing before or after.
std::ostream& operator<<(std::ostream& out, const std::vector<TERM>& terms);

// The full three-way order of term lists, out of line; compareTerms below does the common
// case (two lists of one length) inline and hands every other case to it.
int compareSlow(const TERM* a, std::size_t la, const TERM* b, std::size_t lb);
// Three-way order of term lists given as start and length: the signed length difference
// when the lengths differ, otherwise the first differing pair decides.
inline int compareTerms(const TERM* x, std::size_t la, const TERM* y, std::size_t lb) {
  if (la != lb) return compareSlow(x, la, y, lb);
  for (std::size_t i = 0; i < la; ++i)
    if (int c = x[i] != y[i]) return c;
  return 0;
}
// The same for term vectors (null counts as empty).
inline int compare(const std::vector<TERM>* a, const std::vector<TERM>* b) {
  return compareTerms(a ? a->data() : nullptr, a ? a->size() : 0, b ? b->data() : nullptr,
                      b ? b->size() : 0);
}

// The variable numbering of the rule being read: 0, 1, 2, ... in order of first occurrence.
class LOCAL_VARIABLES {
 public:
  unsigned record(const char* name);
  unsigned record(const std::string& name);
  // A variable without a name (the anonymous "_", generated counters): the next number.
  unsigned fresh() { return next++; }
  // How many numbers have been given out.
  unsigned getCount() const { return next; }
  void clear();

 private:
  unsigned next = 0;
  std::map<std::string, unsigned> numbers;
};

// The integer bound of "-N=" or "#maxint"; -1 means no bound.
extern int MaxInteger;
