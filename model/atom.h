// Atoms: a predicate index and a payload (shared argument terms, or an owned aggregate), with
// construction checks, instantiation, strong-negation lookups, output filter, order and hash.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "model/predicates.h"
#include "model/term.h"
#include "model/terms.h"

class AGGREGATEATOM;

// Packed to 12 bytes (predicate and payload kind in one word, the payload pointer at 4-byte
// alignment): millions of atoms lie in sets, rules and tables.
#pragma pack(push, 4)
class ATOM {
 public:
  // Interns the name with arity = number of arguments (0 for null) and the type. A known name
  // of another arity ends the run with status 1 and a known name of another non-zero type
  // is an internal error, both unless type is typeQuery. Holds a copy of the arguments.
  ATOM(const char* name, const std::vector<TERM>* args, PREDICATE_NAMES::TYPE type);
  ATOM(const char* name, const TERMS* args, PREDICATE_NAMES::TYPE type);
  ATOM(const char* name, std::nullptr_t, PREDICATE_NAMES::TYPE type)
      : ATOM(name, static_cast<const TERMS*>(nullptr), type) {}
  // An atom of a known predicate; nothing is interned or checked.
  ATOM(unsigned index, const std::vector<TERM>* args);
  ATOM(unsigned index, const TERMS* args);
  ATOM(unsigned index, std::nullptr_t) : ATOM(index, static_cast<const TERMS*>(nullptr)) {}
  // The instance under a substitution: bound variables take their values, complex terms are
  // instantiated, an aggregate makes its instantiating copy.
  ATOM(const ATOM& atom, const TERM* subst);
  // An atom of a known predicate (not an aggregate one) holding a reference to args itself,
  // as a copy of an atom would: a writer copies the shared list first.
  static ATOM sharingArgs(unsigned index, const TERMS* args);
  ATOM(const ATOM& other);
  ATOM(ATOM&& other) noexcept;
  ATOM& operator=(const ATOM& other);
  ATOM& operator=(ATOM&& other) noexcept;
  ~ATOM();

  // Replaces the payload by a copy of the arguments (null for null).
  void setParams(const std::vector<TERM>* args);
  void setParams(const TERMS* args);
  void setParams(std::nullptr_t) { setParams(static_cast<const TERMS*>(nullptr)); }
  // Replaces the payload by a deep copy of the aggregate (null for null).
  void setAggregate(const AGGREGATEATOM* aggregate);

  unsigned getIndex() const { return predicate; }
  bool isAggregate() const { return payloadIsAggregate; }
  // The arguments (null when none, and for an aggregate atom).
  const TERMS* getParams() const { return payloadIsAggregate ? nullptr : params; }
  // Writable arguments: a list shared with copies of the atom is copied first.
  TERMS* getParams() {
    if (payloadIsAggregate || !params) return nullptr;
    if (params->isShared()) unshare();
    return params;
  }
  // Whether two atoms share one argument list (then their arguments are equal).
  bool sharesParams(const ATOM& other) const {
    return !payloadIsAggregate && !other.payloadIsAggregate && params && params == other.params;
  }
  // The aggregate (null for an atom with arguments).
  const AGGREGATEATOM* getAggregate() const { return payloadIsAggregate ? aggregate : nullptr; }
  AGGREGATEATOM* getAggregate() { return payloadIsAggregate ? aggregate : nullptr; }
  // The predicate's current name, type and recorded arity.
  const char* getName() const { return Predicates.getName(predicate); }
  PREDICATE_NAMES::TYPE getType() const { return Predicates.getType(predicate); }
  unsigned getArity() const { return Predicates.getArity(predicate); }

  // An atom of the named predicate with a copy of the arguments, into out; false (out
  // untouched) when the name is not interned. Never interns.
  static bool getAtomByPredName(const char* name, const std::vector<TERM>* args, ATOM& out);
  static bool getAtomByPredName(const char* name, const TERMS* args, ATOM& out);
  static bool getAtomByPredName(const char* name, std::nullptr_t, ATOM& out) {
    return getAtomByPredName(name, static_cast<const TERMS*>(nullptr), out);
  }
  // The same for the complementary name (a leading '-' removed, or added).
  bool getComplementary(const std::vector<TERM>* args, ATOM& out) const;
  bool getComplementary(const TERMS* args, ATOM& out) const;
  bool getComplementary(std::nullptr_t, ATOM& out) const {
    return getComplementary(static_cast<const TERMS*>(nullptr), out);
  }
  // Whether the complementary name is interned.
  bool occursComplementary() const;
  // Whether the ground-program writer hides the atom: hidden predicates and the output
  // filters of "-filter=" and "-pfilter=".
  bool isCensored() const;

  // Built-in atoms only: the identifier, functionality, and whether var sits in an output
  // position of the built-in.
  int getBuiltinID() const;
  bool isFunctionalBuiltin() const;
  bool isBuiltinOutputVar(const TERM& var) const;

  // The printed form without the leading object argument (left out when the complementary
  // predicate name is interned).
  void printWithoutObjectID(std::ostream& out) const;

  static PREDICATE_NAMES Predicates;

 private:
  // The argument list is one block (count and terms inline): copies of an atom share it (a
  // ground atom is copied into several sets, maps and tables), and a writer copies it before
  // changing a shared one.
  // An aggregate predicate's atom gets the aggregate flag (and no aggregate yet), any other
  // a copy of the arguments.
  template <class LIST>
  void startPayload(const LIST* args);
  static TERMS* newArgs(const std::vector<TERM>* terms) {
    return terms ? TERMS::make(*terms) : nullptr;
  }
  static TERMS* newArgs(const TERMS* terms) { return terms ? TERMS::make(*terms) : nullptr; }
  // The predicate index for a constructor by name, with the checks above.
  static unsigned intern(const char* name, std::size_t arity, PREDICATE_NAMES::TYPE type);
  void unshare();
  void copyPayload(const ATOM& other);
  void freePayload();

  unsigned predicate : 31;
  unsigned payloadIsAggregate : 1;
  union {
    TERMS* params;
    AGGREGATEATOM* aggregate;
  };
};
#pragma pack(pop)
static_assert(sizeof(ATOM) == 12, "an atom is a word and a pointer");

// Three-way atom order: predicate index, then arguments (or aggregate); zero means equal.
int operator!=(const ATOM& a, const ATOM& b);
inline bool operator==(const ATOM& a, const ATOM& b) { return (a != b) == 0; }
inline bool operator<(const ATOM& a, const ATOM& b) { return (a != b) < 0; }

// The hash of the predicate's name (the one it was created with, so that a renaming leaves
// hash tables intact), then every argument's term hash mixed in by multiply and shift, with a
// final avalanche; an aggregate atom hashes by its name alone. Values are never shown.
struct ATOM_hasher {
  std::size_t operator()(const ATOM& atom) const;
};
// The same hash from a predicate index and its arguments (n of them at args).
std::size_t hashAtomParts(unsigned predicate, const TERM* args, std::size_t n);

std::ostream& operator<<(std::ostream& out, const ATOM& atom);
