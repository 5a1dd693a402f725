// The terms, guards and range facts the grammar builds, and the checks it calls on named
// constants, object names and the output argument of list built-ins.
#include "driver/parser_terms.h"

#include <cctype>
#include <cstring>
#include <string>

#include "driver/parse_state.h"
#include "driver/program.h"
#include "driver/rule_construction.h"
#include "model/complex_term.h"
#include "model/disjunction.h"

// Turns the names, numbers and argument lists of the grammar into terms, guards and facts.
// Constant names are looked up in NamedConstants first, and what is left becomes a variable
// numbered in LocalVariables or a string term. LocalVariables spans one statement, so leftover
// entries would tie equal variable names of two statements together. After a fault the functions
// still return a usable object, so reading continues and later errors are reported too.
LOCAL_VARIABLES LocalVariables;
std::unordered_map<NAMES_ITEM, TERM, NAMES_ITEM_hasher> NamedConstants;

namespace {

// yyerror only writes the line; the increment is what makes endOfInput end the run.
void reportError(const char* msg) {
  yyerror(msg);
  ++parser_errors;
}

void reportError(const std::string& msg) { reportError(msg.c_str()); }

bool startsUpper(const char* name) {
  // The cast matters because isupper is undefined for negative char values, which bytes above 127
  // can be.
  return std::isupper(static_cast<unsigned char>(name[0])) != 0;
}

}  // namespace

TERM* newTERM(const char* name) {
  if (startsUpper(name)) return new TERM(TERM::KIND::VARIABLE, LocalVariables.record(name));
  return new TERM(name);
}

TERM* newNamedTERM(const char* name) {
  // The lookup precedes the upper-case test in newTERM, so a defined constant wins over a variable
  // of the same name.
  if (!NamedConstants.empty()) {
    auto constant = NamedConstants.find(NAMES_ITEM(name));
    if (constant != NamedConstants.end()) return new TERM(constant->second);
  }
  return newTERM(name);
}

std::vector<TERM>* newTERMS(const TERM* t1, const TERM* t2, const TERM* t3, const TERM* t4) {
  auto* terms = new std::vector<TERM>();
  // A null is skipped and does not end the list: t1, null, t3 gives two terms.
  for (const TERM* t : {t1, t2, t3, t4})
    if (t) terms->push_back(*t);
  return terms;
}

TERM* newFTERM(const char* functor, const std::vector<TERM>& args, bool ground) {
  return new TERM(COMPLEX_TERM::makeFunction(functor, args, ground));
}

TERM* newLTERM(const std::vector<TERM>& elements, bool ground, bool headTail) {
  return new TERM(COMPLEX_TERM::makeList(elements, ground, headTail));
}

std::pair<TERM, bool>* standardizeGuard(const TERM* guard, bool inclusive, bool isLower) {
  // No guard term at all stays the unbound marker; the grammar supplies missing guards.
  if (guard == nullptr || guard->isNull()) return new std::pair<TERM, bool>(TERM(), inclusive);
  // The value is not known yet, so a strict bound stays strict through the inclusive flag.
  if (guard->isVar()) return new std::pair<TERM, bool>(*guard, inclusive);

  const char* error = nullptr;
  // Strict integer bounds become inclusive: a strict lower 3 gives 4, a strict upper 3 gives 2.
  // The MAXINT and zero tests come before the arithmetic, so v + 1 cannot overflow and v - 1
  // cannot drop below 0.
  if (guard->isInt()) {
    int v = guard->getInt();
    if (v < 0 && isLower)
      error = "Lower guard should be greater-or-equal than 0";
    else if (v < 0)
      error = "Upper guard should be greater-or-equal than 0";
    else if (inclusive)
      return new std::pair<TERM, bool>(*guard, true);
    else if (isLower && v == 2147483647)
      error = "Lower guard should be less than MAXINT";
    else if (isLower)
      return new std::pair<TERM, bool>(TERM(v + 1, 0), true);
    else if (v == 0)
      error = "Upper guard should be greater than 0";
    else
      return new std::pair<TERM, bool>(TERM(v - 1, 0), true);
  } else {
    error = "A guard should be a number or a variable";
  }
  reportError(error);
  // A non-null placeholder lets the caller go on; the error is already counted.
  return new std::pair<TERM, bool>(TERM("#invalid_guard#"), true);
}

std::vector<TRULE<ATOM, TLITERAL<ATOM> > >* handleRangeFact(bool negative, const char* predicate,
                                                            const TERM& from, const TERM& to) {
  // Stays empty, without an error, when from exceeds to; 3 to 5 gives three facts.
  auto* facts = new std::vector<TRULE<ATOM, TLITERAL<ATOM> > >();
  if (!from.isInt() || !to.isInt()) {
    reportError("integer range boundaries must be numeric constants");
    return facts;
  }
  // A wide counter, so that an upper bound of INT_MAX still ends the loop.
  long long last = to.getInt();
  for (long long i = from.getInt(); i <= last; ++i) {
    std::vector<TERM> args{TERM(static_cast<int>(i), 0)};
    TDISJUNCTION<ATOM> head;
    if (negative) {
      // The helper returns a heap atom: its content is moved into the head, then the shell is
      // deleted.
      ATOM* atom = newNegativeATOM(predicate, &args);
      head.add(std::move(*atom));
      delete atom;
    } else {
      head.add(ATOM(predicate, &args, PREDICATE_NAMES::typeUndef));
    }
    facts->emplace_back(&head, nullptr);
  }
  return facts;
}

void checkConstantName(const char* name) {
  std::size_t length = std::strlen(name);
  if (startsUpper(name))
    reportError("a constant name cannot start with a capital letter");
  else if (length >= 2 && name[0] == '"' && name[length - 1] == '"')
    reportError("a constant name cannot be a quoted string");
  // A string already in the table may stand in terms built earlier, which a later definition would
  // not replace.
  if (TERM::Strings.find(name).second)
    reportError(std::string("constant term '") + name + "' already used");
}

void printRedefinitionError(const char* name) {
  reportError(std::string("cannot redefine named constant '") + name + "'");
}

std::vector<unsigned>* newOIDindex(std::vector<unsigned>* parents, const char* name) {
  if (parents == nullptr) parents = new std::vector<unsigned>();
  // A name that was never interned cannot identify an object, so the scan is skipped.
  auto [string, interned] = TERM::Strings.find(name);
  if (interned) {
    // Entry 0, the default object, is never a parent.
    for (std::size_t i = 1; i < ObjectIDs.size(); ++i) {
      const TERM& id = ObjectIDs[i].identifier;
      // Interned strings are compared by index, so no text is compared here.
      if (id.isString() && id.getIndex() == string) {
        parents->push_back(static_cast<unsigned>(i));
        return parents;
      }
    }
  }
  // Reached for an unknown string and for one that names no object; parents is non-null even then,
  // though possibly empty.
  reportError("Undefined object identifier");
  return parents;
}

void checkTypeOfOutputArg(const TERM& term, const char* builtin) {
  // A ground list such as [1,2] passes, while [X] is reported.
  if (term.isComplex() && !term.getComplex().isGround())
    reportError(std::string("The last argument of ") + builtin +
                " must be either a constant or a variable");
}

void identToToken(const TERM& term, std::string& buffer, LOCAL_VARIABLES& renumbering) {
  switch (term.getKind()) {
    case TERM::KIND::VARIABLE:
      buffer += '_';
      // The old index serves as the name to record, so variables 7, 3, 7 get the same number first
      // and third.
      buffer += std::to_string(renumbering.record(std::to_string(term.getIndex())));
      break;
    case TERM::KIND::STRING:
      buffer += '$';
      buffer += std::to_string(term.getIndex());
      break;
    case TERM::KIND::INTEGER:
      // The prefixes keep kinds apart: integer 5 gives "#5", the string with index 5 gives "$5".
      buffer += '#';
      buffer += std::to_string(term.getInt());
      break;
    case TERM::KIND::COMPLEX:
      buffer += '&';
      buffer += std::to_string(term.getIndex());
      break;
    case TERM::KIND::NULLCONST:
      break;
  }
}
