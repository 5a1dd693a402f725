// Plain facts stored by the scanner: one pass over the text that checks the form, the
// keywords and the "#maxint" bound and converts the numbers, then the fact's atom built in
// the grammar's order.
#include "driver/plain_fact.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/arithmetic.h"
#include "driver/grammar.h"
#include "driver/parser_terms.h"
#include "driver/rule_construction.h"
#include "model/complex_term.h"

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) {
  return isLower(c) || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_';
}

const char* nameEnd(const char* p) {
  while (isNameChar(*p)) ++p;
  return p;
}

// Whether the name is one of the words the grammar takes as "not".
bool isKeyword(const char* name, std::size_t length) {
  return length == 3 && name[0] == 'n' && name[1] == 'o' && (name[2] == 't' || name[2] == 'n');
}

// Whether "not" or "non" stands as a word in the quoted string [begin, end).
bool holdsKeyword(const char* begin, const char* end) {
  for (const char* n = begin + 1; end - n >= 4; ++n)
    if (n[0] == 'n' && isKeyword(n, 3) && !isNameChar(n[3]) && !isNameChar(n[-1])) return true;
  return false;
}

// One argument of a plain fact as scanned: a number (its value, a minus in front or not), a
// name or quoted string (its text), or a function term (its functor; its simple arguments
// are the next `count` pieces).
struct PIECE {
  enum class KIND : unsigned char { NUMBER, NEGATIVE, NAME, FUNCTION };
  KIND kind;
  int value;
  unsigned count;
  const char* text;
  std::size_t length;
};

// A plain fact as scanned: the predicate's name, the number of its arguments and their
// pieces in the order of the text.
struct SCANNED_FACT {
  const char* name = nullptr;
  std::size_t nameLength = 0;
  std::size_t arity = 0;
  std::vector<PIECE> pieces;
};

// The value of the digits from p on, at most nine of them, and p moved past them; false
// when there are none or more than nine. Eight bytes from p are read at once when p + 8
// lies within end.
bool scanDigits(const char*& p, const char* end, int& value) {
  if (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    // Per byte, a non-zero bit unless it is a digit (a carry out of a byte can only spoil
    // the bytes after the first non-digit).
    std::uint64_t nonDigit = ((word & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
                             (((word + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^
                              0x3030303030303030ull);
    if (nonDigit != 0) {
      unsigned count = static_cast<unsigned>(__builtin_ctzll(nonDigit)) / 8;
      if (count == 0) return false;
      // The digits' values in the top bytes, the first one highest, zeros before them;
      // then pairs, fours and the eight places combined by multiplication.
      std::uint64_t places = (word - 0x3030303030303030ull) << (8 * (8 - count));
      places = places * 10 + (places >> 8);
      places = (((places & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
                (((places >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
               32;
      value = static_cast<int>(places);
      p += count;
      return true;
    }
  }
  int result = 0;
  const char* q = p;
  for (; isDigit(*q); ++q) {
    // A tenth digit makes no plain fact.
    if (q - p == 9) return false;
    result = 10 * result + (*q - '0');
  }
  if (q == p) return false;
  value = result;
  p = q;
  return true;
}

// Scans a simple argument at p into pieces: its end, or null when there is none that fits.
const char* scanSimple(const char* p, const char* end, std::vector<PIECE>& pieces) {
  char c = *p;
  if (c == '-' || isDigit(c)) {
    const char* q = p + (c == '-');
    int value = 0;
    if (!scanDigits(q, end, value) || (MaxInteger != -1 && value > MaxInteger)) return nullptr;
    // The number is interned once the whole fact has been scanned.
    TERM::Integers.prefetchValue(value);
    pieces.push_back(PIECE{c == '-' ? PIECE::KIND::NEGATIVE : PIECE::KIND::NUMBER, value, 0,
                           nullptr, 0});
    return q;
  }
  const char* q = p + 1;
  if (isLower(c)) {
    q = nameEnd(q);
    if (isKeyword(p, static_cast<std::size_t>(q - p))) return nullptr;
  } else if (c == '"') {
    for (; *q != '"'; ++q)
      if (*q == '\0' || *q == '\n') return nullptr;
    ++q;
    if (holdsKeyword(p, q)) return nullptr;
  } else {
    return nullptr;
  }
  pieces.push_back(PIECE{PIECE::KIND::NAME, 0, 0, p, static_cast<std::size_t>(q - p)});
  return q;
}

// Scans an argument at p (a simple one or a function term over simple ones) into pieces.
const char* scanArgument(const char* p, const char* end, std::vector<PIECE>& pieces) {
  if (!isLower(*p)) return scanSimple(p, end, pieces);
  const char* q = nameEnd(p + 1);
  if (*q != '(') return scanSimple(p, end, pieces);
  std::size_t length = static_cast<std::size_t>(q - p);
  if (isKeyword(p, length)) return nullptr;
  std::size_t at = pieces.size();
  pieces.push_back(PIECE{PIECE::KIND::FUNCTION, 0, 0, p, length});
  for (++q;; ++q) {
    q = scanSimple(q, end, pieces);
    if (q == nullptr) return nullptr;
    if (*q == ')') break;
    if (*q != ',') return nullptr;
  }
  pieces[at].count = static_cast<unsigned>(pieces.size() - at - 1);
  return q + 1;
}

// Scans the plain fact at text into fact: its end, or null when there is none that fits.
// Bytes before end may be read in blocks.
const char* scanFact(const char* text, const char* end, SCANNED_FACT& fact) {
  fact.pieces.clear();
  fact.arity = 0;
  if (!isLower(*text)) return nullptr;
  const char* p = nameEnd(text + 1);
  fact.name = text;
  fact.nameLength = static_cast<std::size_t>(p - text);
  if (isKeyword(text, fact.nameLength)) return nullptr;
  if (*p == '(') {
    for (++p;; ++p) {
      p = scanArgument(p, end, fact.pieces);
      if (p == nullptr) return nullptr;
      ++fact.arity;
      if (*p == ')') break;
      if (*p != ',') return nullptr;
    }
    ++p;
  }
  return *p == '.' ? p + 1 : nullptr;
}

// The integer term of a number, as number_term makes it.
TERM numberTerm(int value) {
  if (value > MaxIntegerSeen) MaxIntegerSeen = value;
  return TERM(TERM::KIND::INTEGER, TERM::Integers.add(value).first);
}

// A name or quoted string as a term, through the same lookup as an identifier in the grammar.
TERM nameTerm(const char* text, std::size_t length, std::string& scratch) {
  if (NamedConstants.empty())
    return TERM(TERM::KIND::STRING, TERM::Strings.add(std::string_view(text, length)).first);
  scratch.assign(text, length);
  std::unique_ptr<TERM> term(newNamedTERM(scratch.c_str()));
  return *term;
}

TERM simpleTerm(const PIECE& piece, std::string& scratch) {
  switch (piece.kind) {
    case PIECE::KIND::NUMBER: return numberTerm(piece.value);
    case PIECE::KIND::NEGATIVE: {
      numberTerm(piece.value);
      // The grammar negates through the folded product with -1, which interns -1 first.
      TERM minusOne(-1, 0);
      return TERM(-piece.value, 0);
    }
    default: return nameTerm(piece.text, piece.length, scratch);
  }
}

// The predicate of the last fact read: its name without the arity, its arity, and its name
// in the predicate table as it was then (a renamed predicate has another).
struct LastPredicate {
  std::string bareName;
  std::size_t arity = 0;
  unsigned index = 0;
  const char* tableName = nullptr;
};

// Whether the texts of length bytes are equal; predicate names are short, so byte by byte.
bool sameText(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The index of the predicate name/arity, interned as the grammar interns it.
unsigned predicateIndex(const char* name, std::size_t length, std::size_t arity,
                        const std::vector<TERM>* args, LastPredicate& last) {
  if (last.tableName != nullptr && last.arity == arity && last.bareName.size() == length &&
      sameText(last.bareName.data(), name, length) &&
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

// The atom of a scanned fact.
ATOM buildFact(const SCANNED_FACT& fact) {
  static std::vector<TERM> args;
  static std::vector<TERM> inner;
  static std::string scratch;
  static LastPredicate last;
  args.clear();
  const std::vector<PIECE>& pieces = fact.pieces;
  for (std::size_t i = 0; i < pieces.size();) {
    const PIECE& piece = pieces[i++];
    if (piece.kind != PIECE::KIND::FUNCTION) {
      args.push_back(simpleTerm(piece, scratch));
      continue;
    }
    inner.clear();
    for (unsigned k = 0; k < piece.count; ++k) inner.push_back(simpleTerm(pieces[i++], scratch));
    scratch.assign(piece.text, piece.length);
    args.push_back(COMPLEX_TERM::makeFunction(scratch.c_str(), inner, true));
  }
  const std::vector<TERM>* params = fact.arity != 0 ? &args : nullptr;
  return ATOM(predicateIndex(fact.name, fact.nameLength, fact.arity, params, last), params);
}

SCANNED_FACT& scanned() {
  static SCANNED_FACT fact;
  return fact;
}

}  // namespace

ATOM readPlainFact(const char* text) {
  SCANNED_FACT& fact = scanned();
  scanFact(text, text + std::strlen(text), fact);
  return buildFact(fact);
}

const char* storePlainFact(const char* text, const char* end) {
  if (!auxLiteralsForExpressions.empty()) return nullptr;
  SCANNED_FACT& fact = scanned();
  const char* factEnd = scanFact(text, end, fact);
  if (factEnd != nullptr) newFact(buildFact(fact));
  return factEnd;
}
