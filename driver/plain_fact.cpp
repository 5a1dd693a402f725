// Plain facts stored by the scanner: the keyword and "#maxint" checks that decide whether the
// short way may be taken, and the construction of the fact's atom in the grammar's order.
#include "driver/plain_fact.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/arithmetic.h"
#include "driver/grammar.h"
#include "driver/parser_terms.h"
#include "driver/rule_construction.h"
#include "model/complex_term.h"

namespace {

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the digits from p on (at most nine, so it fits an int); p moves past them.
int readDigits(const char*& p) {
  int value = 0;
  for (; isDigit(*p); ++p) value = 10 * value + (*p - '0');
  return value;
}

// The end of the name or quoted string that starts at p.
const char* nameEnd(const char* p) {
  if (*p == '"') return std::strchr(p + 1, '"') + 1;
  while (isNameChar(*p)) ++p;
  return p;
}

// The integer term of a number, as number_term makes it.
TERM numberTerm(int value) {
  if (value > MaxIntegerSeen) MaxIntegerSeen = value;
  return TERM(value, 0);
}

// A name or quoted string as a term, through the same lookup as an identifier in the grammar.
TERM nameTerm(const char* begin, const char* end, std::string& scratch) {
  scratch.assign(begin, end);
  std::unique_ptr<TERM> term(newNamedTERM(scratch.c_str()));
  return *term;
}

TERM readTerm(const char*& p, std::string& scratch);

// The arguments from p (just past "(") up to the closing ")", which p moves past.
void readArguments(const char*& p, std::vector<TERM>& args, std::string& scratch) {
  for (;;) {
    args.push_back(readTerm(p, scratch));
    if (*p++ == ')') return;
  }
}

TERM readTerm(const char*& p, std::string& scratch) {
  if (*p == '-') {
    ++p;
    TERM number = numberTerm(readDigits(p));
    // The grammar negates through the folded product with -1, which interns -1 first.
    TERM minusOne(-1, 0);
    return TERM(-number.getInt(), 0);
  }
  if (isDigit(*p)) return numberTerm(readDigits(p));
  const char* begin = p;
  p = nameEnd(p);
  if (*p != '(') return nameTerm(begin, p, scratch);
  std::string functor(begin, p);
  ++p;
  std::vector<TERM> args;
  readArguments(p, args, scratch);
  return COMPLEX_TERM::makeFunction(functor.c_str(), args, true);
}

// The predicate of the last fact read: its name without the arity, its arity, and its name
// in the predicate table as it was then (a renamed predicate has another).
struct LastPredicate {
  std::string bareName;
  std::size_t arity = 0;
  unsigned index = 0;
  const char* tableName = nullptr;
};

// The index of the predicate name/arity, interned as the grammar interns it.
unsigned predicateIndex(const char* name, std::size_t length, std::size_t arity,
                        const std::vector<TERM>* args, LastPredicate& last) {
  if (last.tableName != nullptr && last.arity == arity && last.bareName.size() == length &&
      std::memcmp(last.bareName.data(), name, length) == 0 &&
      ATOM::Predicates.getName(last.index) == last.tableName)
    return last.index;
  char digits[24];
  char* digitsEnd = std::to_chars(digits, digits + sizeof digits, arity).ptr;
  std::string full(name, length);
  full.push_back('/');
  full.append(digits, digitsEnd);
  last.index = ATOM(full.c_str(), args, PREDICATE_NAMES::typeUndef).getIndex();
  last.bareName.assign(name, length);
  last.arity = arity;
  last.tableName = ATOM::Predicates.getName(last.index);
  return last.index;
}

}  // namespace

bool plainFactFits(const char* text, std::size_t length) {
  const char* end = text + length;
  // "not" or "non" standing as a name; inside a string it only costs the short way.
  for (const char* n = text;
       (n = static_cast<const char*>(std::memchr(n, 'n', static_cast<std::size_t>(end - n))));
       ++n) {
    if (end - n >= 4 && n[1] == 'o' && (n[2] == 't' || n[2] == 'n') && !isNameChar(n[3]) &&
        (n == text || !isNameChar(n[-1])))
      return false;
  }
  if (MaxInteger == -1) return true;
  for (const char* p = text; p < end;) {
    if (*p == '"' || (isNameChar(*p) && !isDigit(*p))) {
      p = nameEnd(p);
    } else if (isDigit(*p)) {
      if (MaxInteger < readDigits(p)) return false;
    } else {
      ++p;
    }
  }
  return true;
}

ATOM readPlainFact(const char* text) {
  static std::vector<TERM> args;
  static std::string scratch;
  static LastPredicate last;
  args.clear();
  const char* p = nameEnd(text);
  const char* nameStop = p;
  if (*p == '(') {
    ++p;
    readArguments(p, args, scratch);
  }
  const std::vector<TERM>* params = *nameStop == '(' ? &args : nullptr;
  std::size_t length = static_cast<std::size_t>(nameStop - text);
  return ATOM(predicateIndex(text, length, args.size(), params, last), params);
}

bool storePlainFact(const char* text, std::size_t length) {
  if (!auxLiteralsForExpressions.empty() || !plainFactFits(text, length)) return false;
  newFact(readPlainFact(text));
  return true;
}
