// Atoms: construction with the predicate table's checks, deep copies, instantiation,
// complementary names, the output filter, built-in accessors, order, hash and printing.
#include "model/atom.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "driver/exit.h"
#include "driver/options.h"
#include "model/address_sanitizer.h"
#include "model/aggregate.h"
#include "model/builtin.h"
#include "model/complex_term.h"

#if defined(OSTREL_ADDRESS_SANITIZER)
// Atoms are packed, so the argument list an atom points to may be referenced from a place
// of 4-byte alignment only; the leak checker is told to look there too.
extern "C" const char* __lsan_default_options() { return "use_unaligned=1"; }
#endif

namespace {

// The complementary name: without a leading '-', or with one added.
std::string complementaryName(const char* name) {
  if (name[0] == '-') return std::string(name + 1);
  return NAMES_ITEM(name).getNegativeName();
}

}  // namespace

template <class LIST>
void ATOM::startPayload(const LIST* args) {
  // The type recorded in the predicate table picks the payload kind, so the predicate index must
  // be set before this runs. For an aggregate predicate the arguments are ignored and the pointer
  // stays at the null set by the constructor, until setAggregate() supplies an aggregate.
  if (Predicates.getType(predicate) == PREDICATE_NAMES::typeAggregate)
    payloadIsAggregate = true;
  else
    params = newArgs(args);
}

ATOM::ATOM(const char* name, const std::vector<TERM>* args, PREDICATE_NAMES::TYPE type)
    : predicate(intern(name, args ? args->size() : 0, type)),
      payloadIsAggregate(false),
      params(nullptr) {
  startPayload(args);
}

ATOM::ATOM(const char* name, const TERMS* args, PREDICATE_NAMES::TYPE type)
    : predicate(intern(name, args ? args->size() : 0, type)),
      payloadIsAggregate(false),
      params(nullptr) {
  startPayload(args);
}

unsigned ATOM::intern(const char* name, std::size_t count, PREDICATE_NAMES::TYPE type) {
  unsigned arity = static_cast<unsigned>(count);
  auto [index, ok] = Predicates.add(name, arity, type);
  // A refused name is tolerated for typeQuery alone: the atom then uses the existing index, even
  // if its argument count differs from the recorded arity. For other types a differing arity is
  // reported to the user, and an equal arity leaves the type as the conflict, which counts as an
  // internal error.
  if (!ok && type != PREDICATE_NAMES::typeQuery) {
    if (Predicates.getArity(index) != arity) {
      std::cerr << name << ", first used with arity " << Predicates.getArity(index)
                << ", now seen with arity " << arity << "." << std::endl;
      SafeExit(1);
    }
    InternalError("ATOM constructor");
  }
  return index;
}

ATOM::ATOM(unsigned index, const std::vector<TERM>* args)
    : predicate(index), payloadIsAggregate(false), params(nullptr) {
  startPayload(args);
}

ATOM::ATOM(unsigned index, const TERMS* args)
    : predicate(index), payloadIsAggregate(false), params(nullptr) {
  startPayload(args);
}

ATOM ATOM::sharingArgs(unsigned index, const TERMS* args) {
  ATOM atom(index, nullptr);
  if (atom.payloadIsAggregate) InternalError("an aggregate atom sharing an argument list");
  if (args) {
    atom.params = const_cast<TERMS*>(args);
    // This reference is given back by freePayload(). While the caller holds its own, the list
    // counts as shared, so the writable getParams() copies it before a change and the const list
    // stays as it was.
    atom.params->retain();
  }
  return atom;
}

ATOM::ATOM(const ATOM& atom, const TERM* subst)
    : predicate(atom.predicate), payloadIsAggregate(atom.payloadIsAggregate), params(nullptr) {
  if (payloadIsAggregate) {
    aggregate = atom.aggregate ? new AGGREGATEATOM(*atom.aggregate, subst) : nullptr;
  } else if (atom.params) {
    std::size_t n = atom.params->size();
    // The new list belongs to this atom alone, so its n slots can be filled in place without
    // disturbing the source atom's list.
    params = TERMS::make(nullptr, n);
    for (std::size_t i = 0; i < n; ++i)
      (*params)[i] = COMPLEX_TERM::bindTerm((*atom.params)[i], subst);
  }
}

ATOM::ATOM(const ATOM& other) : predicate(other.predicate), payloadIsAggregate(false), params(nullptr) {
  copyPayload(other);
}

ATOM::ATOM(ATOM&& other) noexcept
    : predicate(other.predicate), payloadIsAggregate(other.payloadIsAggregate), params(other.params) {
  // The source keeps its predicate but ends with a null argument payload, so its destructor frees
  // nothing and ownership has moved exactly once. The pointer word was taken through params
  // whichever kind of payload it held.
  other.payloadIsAggregate = false;
  other.params = nullptr;
}

ATOM& ATOM::operator=(const ATOM& other) {
  // Without this test a self-assignment would lose the payload: freePayload() nulls the pointer,
  // and copyPayload() would then read that null from the same object.
  if (this != &other) {
    freePayload();
    predicate = other.predicate;
    copyPayload(other);
  }
  return *this;
}

ATOM& ATOM::operator=(ATOM&& other) noexcept {
  if (this != &other) {
    freePayload();
    predicate = other.predicate;
    payloadIsAggregate = other.payloadIsAggregate;
    params = other.params;
    other.payloadIsAggregate = false;
    other.params = nullptr;
  }
  return *this;
}

ATOM::~ATOM() { freePayload(); }

// Requires a non-null list. The other holders keep the old list unchanged; only this atom's
// reference moves to the copy.
void ATOM::unshare() {
  TERMS* copy = TERMS::make(*params);
  params->release();
  params = copy;
}

void ATOM::copyPayload(const ATOM& other) {
  payloadIsAggregate = other.payloadIsAggregate;
  if (payloadIsAggregate) {
    // An aggregate has a single owner and is copied deeply, whereas an argument list is merely
    // counted once more.
    aggregate = other.aggregate ? new AGGREGATEATOM(*other.aggregate) : nullptr;
  } else {
    params = other.params;
    if (params) params->retain();
  }
}

void ATOM::freePayload() {
  if (payloadIsAggregate)
    delete aggregate;
  else if (params)
    params->release();
  // Resetting to a null argument payload lets a caller install a new one, or the destructor run,
  // without a second release. The predicate is untouched.
  payloadIsAggregate = false;
  params = nullptr;
}

void ATOM::setParams(const std::vector<TERM>* args) {
  // Copied before the old payload is freed, because args may point to this atom's own list.
  TERMS* copy = newArgs(args);
  freePayload();
  params = copy;
}

void ATOM::setParams(const TERMS* args) {
  TERMS* copy = newArgs(args);
  freePayload();
  params = copy;
}

void ATOM::setAggregate(const AGGREGATEATOM* source) {
  // As in setParams(), the copy comes first, since source may be the aggregate this atom already
  // owns.
  AGGREGATEATOM* copy = source ? new AGGREGATEATOM(*source) : nullptr;
  freePayload();
  payloadIsAggregate = true;
  aggregate = copy;
}

bool ATOM::getAtomByPredName(const char* name, const std::vector<TERM>* args, ATOM& out) {
  auto [index, found] = Predicates.find(name);
  if (!found) return false;
  // The argument count is not compared with the predicate's recorded arity here.
  out = ATOM(index, args);
  return true;
}

bool ATOM::getAtomByPredName(const char* name, const TERMS* args, ATOM& out) {
  auto [index, found] = Predicates.find(name);
  if (!found) return false;
  out = ATOM(index, args);
  return true;
}

bool ATOM::getComplementary(const std::vector<TERM>* args, ATOM& out) const {
  return getAtomByPredName(complementaryName(getName()).c_str(), args, out);
}

bool ATOM::getComplementary(const TERMS* args, ATOM& out) const {
  return getAtomByPredName(complementaryName(getName()).c_str(), args, out);
}

bool ATOM::occursComplementary() const {
  return Predicates.find(complementaryName(getName()).c_str()).second;
}

bool ATOM::isCensored() const {
  if (Predicates.isHidden(predicate)) return true;
  if (PredFilter.empty() && PredPFilter.empty()) return false;
  const char* name = getName();
  bool negative = name[0] == '-';
  // PredFilter is searched without the sign, so an entry p shows both p and -p. An entry p in
  // PredPFilter alone shows p but hides -p, which is why a negative name is rejected before that
  // filter is consulted.
  if (PredFilter.count(negative ? name + 1 : name)) return false;
  if (negative) return true;
  return PredPFilter.count(name) == 0;
}

namespace {

const BUILTIN_TYPE& builtinOf(unsigned predicate) {
  auto it = BUILTIN_TYPE::index_builtin_map.find(predicate);
  if (it == BUILTIN_TYPE::index_builtin_map.end() || !it->second)
    InternalError("built-in predicate without built-in object");
  return *it->second;
}

}  // namespace

int ATOM::getBuiltinID() const { return builtinOf(predicate).getId(); }

bool ATOM::isFunctionalBuiltin() const { return builtinOf(predicate).isFunctional(); }

bool ATOM::isBuiltinOutputVar(const TERM& var) const {
  const TERMS* args = getParams();
  if (!args) return false;
  std::size_t position = 0;
  // The first occurrence decides, including one nested in a complex term: a variable found at an
  // input position is no output even if it appears again at an output position.
  for (; position < args->size(); ++position) {
    const TERM& arg = (*args)[position];
    if (arg == var || (arg.isComplex() && arg.getComplex().includesTerm(var))) break;
  }
  if (position == args->size()) return false;
  // Zero makes every position an output. With three arguments, 2 makes only position 2 an output,
  // and -1 gives first = 3 - 1 = 2, the same position.
  long long bound = builtinOf(predicate).getNeedToBeBound();
  if (bound == 0) return true;
  if (bound > 0) return static_cast<long long>(position) >= bound;
  // The last -bound positions are outputs; fewer arguments than that make none an output.
  long long first = static_cast<long long>(args->size()) + bound;
  return first >= 0 && static_cast<long long>(position) >= first;
}

int operator!=(const ATOM& a, const ATOM& b) {
  if (a.getIndex() != b.getIndex()) return a.getIndex() < b.getIndex() ? -1 : 1;
  // Atoms of one predicate can still differ in payload kind, because setParams() and
  // setAggregate() leave the index alone. Argument atoms sort first.
  if (a.isAggregate() != b.isAggregate()) return a.isAggregate() ? 1 : -1;
  if (!a.isAggregate()) return a.sharesParams(b) ? 0 : compare(a.getParams(), b.getParams());
  const AGGREGATEATOM *x = a.getAggregate(), *y = b.getAggregate();
  // A missing aggregate sorts before a present one, and two missing ones are equal.
  if (!x || !y) return x == y ? 0 : (x ? 1 : -1);
  return compareAggregateAtoms(*x, *y);
}

std::size_t hashAtomParts(unsigned predicate, const TERM* args, std::size_t n) {
  // Ground atoms of one predicate mostly differ in a few small table indices, which a
  // linear combination maps onto few buckets; every argument is mixed in by a multiply and
  // a shift, and the result goes through a final avalanche.
  std::uint64_t h = ATOM::Predicates.getNameHash(predicate);
  for (std::size_t i = 0; i < n; ++i) {
    // Adding before multiplying makes the position count, so p(a,b) and p(b,a) generally hash
    // differently.
    h = (h + args[i].hashValue()) * 0x9E3779B97F4A7C15ull;
    // A multiply carries differences only towards higher bits; the shift brings them back down to
    // the low bits.
    h ^= h >> 32;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}

std::size_t ATOM_hasher::operator()(const ATOM& atom) const {
  const TERMS* args = atom.getParams();
  return hashAtomParts(atom.getIndex(), args ? args->data() : nullptr, args ? args->size() : 0);
}

namespace {

void writeName(std::ostream& out, unsigned predicate) {
  // The print length, not the terminating null, decides where the name stops.
  out.write(ATOM::Predicates.getName(predicate), ATOM::Predicates.getPrintLength(predicate));
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ATOM& atom) {
  if (atom.isAggregate()) {
    if (atom.getAggregate()) out << *atom.getAggregate();
    return out;
  }
  writeName(out, atom.getIndex());
  const TERMS* args = atom.getParams();
  if (args && !args->empty()) out << '(' << *args << ')';
  return out;
}

void ATOM::printWithoutObjectID(std::ostream& out) const {
  writeName(out, predicate);
  const TERMS* args = getParams();
  if (!args || args->empty()) return;
  // If both p and -p are interned, p(o,a) prints as p(a), and p(o) as plain p without empty
  // parentheses.
  std::size_t first = occursComplementary() ? 1 : 0;
  if (first >= args->size()) return;
  out << '(';
  for (std::size_t i = first; i < args->size(); ++i) {
    if (i > first) out << ',';
    out << (*args)[i];
  }
  out << ')';
}
