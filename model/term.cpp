// Terms: interning of constants, the list order, variable numbering and printing.
// Complex terms live in complex_term.cpp.
#include "model/term.h"

#include <climits>

#include "model/complex_term.h"
#include "model/node_pool.h"

// Builds constant terms by adding their value to a shared static table and keeping only a kind and
// the table's index. For a variable the index is its own number, which getMaxVar compares and
// printing puts after varPrefix. Complex terms are looked up in Complexes, so getMaxVar and the
// output operator recurse through their arguments.
STRING_TABLE TERM::Strings;
INTEGER_TABLE TERM::Integers;
char TERM::varPrefix = '_';
int MaxInteger = -1;

TERM::TERM(int value, int) : kind(KIND::INTEGER), index(Integers.add(value).first) {}

TERM::TERM(const char* text) : kind(KIND::STRING), index(Strings.add(text).first) {}

void* TERM::operator new(std::size_t size) {
#ifndef OSTREL_FREE_AT_EXIT
  // Only blocks of exactly this size come from the pool; operator delete repeats the test so that
  // each block returns to where it was taken.
  if (size == sizeof(TERM)) return NODE_POOL::of<sizeof(TERM)>().take();
#endif
  return ::operator new(size);
}

void TERM::operator delete(void* object, std::size_t size) {
#ifndef OSTREL_FREE_AT_EXIT
  if (size == sizeof(TERM)) {
    NODE_POOL::of<sizeof(TERM)>().give(object);
    return;
  }
#else
  (void)size;
#endif
  ::operator delete(object);
}

const COMPLEX_TERM& TERM::getComplex() const { return Complexes.getItem(index); }

// Only ever raises max, so the caller sets its start value; the result tells variable number 0
// from no variable at all.
bool TERM::getMaxVar(unsigned& max) const {
  if (kind == KIND::VARIABLE) {
    if (index > max) max = index;
    return true;
  }
  if (kind != KIND::COMPLEX) return false;
  bool found = false;
  for (const TERM& arg : getComplex().getArgs())
    if (arg.getMaxVar(max)) found = true;
  return found;
}

std::ostream& operator<<(std::ostream& out, const TERM& t) {
  switch (t.getKind()) {
    case TERM::KIND::VARIABLE: return out << TERM::varPrefix << t.getIndex();
    case TERM::KIND::STRING: return out << t.getText();
    case TERM::KIND::INTEGER: return out << t.getInt();
    case TERM::KIND::NULLCONST: return out << "NullConst";
    case TERM::KIND::COMPLEX: return out << t.getComplex();
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const std::vector<TERM>& terms) {
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (i) out << ',';
    out << terms[i];
  }
  return out;
}

// The lengths differ or a list is null: compared by length first.
int compareSlow(const TERM* a, std::size_t la, const TERM* b, std::size_t lb) {
  // Lengths 2 and 5 give -3.
  if (la != lb) {
    // The length difference, clamped to the int range so that it cannot overflow.
    std::size_t diff = la > lb ? la - lb : lb - la;
    int magnitude = diff > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(diff);
    return la > lb ? magnitude : -magnitude;
  }
  for (std::size_t i = 0; i < la; ++i)
    if (int c = a[i] != b[i]) return c;
  return 0;
}

unsigned LOCAL_VARIABLES::record(const char* name) { return record(std::string(name)); }

// A known name keeps its number, and next advances only on insertion: after clear(), X, Y, X yield
// 0, 1, 0.
unsigned LOCAL_VARIABLES::record(const std::string& name) {
  auto [it, inserted] = numbers.emplace(name, next);
  if (inserted) ++next;
  return it->second;
}

void LOCAL_VARIABLES::clear() {
  numbers.clear();
  next = 0;
}
