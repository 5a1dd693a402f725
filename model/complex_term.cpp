// Function terms and lists: interning, order, instantiation, variable walks and printing.
// The table of complex terms is defined here.
#include "model/complex_term.h"

#include <algorithm>

// Terms are built as local keys and looked up in one shared table, so structurally equal terms get
// the same index. The make functions build from given parts, while bindVars and bindTerm call each
// other to rebuild a non-ground term bottom-up, interning inner instances before the outer one.
// The remaining walks recurse through the arguments and change nothing in the table.
COMPLEX_TABLE TERM::Complexes;
STRING_TABLE COMPLEX_TERM::Functors;
unsigned COMPLEX_TERM::MaxNesting = 0;
unsigned COMPLEX_TERM::MaxList = 0;

namespace {

bool isGroundTerm(const TERM& t) {
  if (t.isVar()) return false;
  return !t.isComplex() || t.getComplex().isGround();
}

bool allGround(const std::vector<TERM>& terms) {
  return std::all_of(terms.begin(), terms.end(), isGroundTerm);
}

bool isFlatList(const TERM& t) {
  return t.isComplex() && t.getComplex().isList() && !t.getComplex().hasTail();
}

// Argument buffers reused by bindVars, one per recursion depth, so that instantiating a term
// that is already interned allocates nothing.
std::vector<std::vector<TERM>> scratch;
// Number of bindVars calls now gathering arguments; it picks the buffer each nested call uses.
unsigned scratchDepth = 0;

}  // namespace

// The table copies a term it does not yet hold, so the argument stays intact and bindVars can take
// its buffer back.
TERM COMPLEX_TERM::intern(const COMPLEX_TERM& term) {
  return TERM(TERM::KIND::COMPLEX, TERM::Complexes.add(term).first);
}

TERM COMPLEX_TERM::makeFunction(const char* functor, std::vector<TERM> args, bool ground) {
  unsigned f = Functors.add(functor).first;
  return intern(COMPLEX_TERM(FUNCTION, f, std::move(args), ground));
}

// Head 1 with tail [2,3] becomes the plain list [1,2,3]. Kept as head and tail it would get
// another index, since compareTo separates the two forms.
TERM COMPLEX_TERM::makeList(std::vector<TERM> elements, bool ground, bool headTail) {
  if (ground && headTail && elements.size() == 2 && isFlatList(elements[1])) {
    std::vector<TERM> flat;
    const std::vector<TERM>& tail = elements[1].getComplex().getArgs();
    flat.reserve(tail.size() + 1);
    flat.push_back(elements[0]);
    flat.insert(flat.end(), tail.begin(), tail.end());
    return intern(COMPLEX_TERM(LIST, 0, std::move(flat), true));
  }
  return intern(COMPLEX_TERM(LIST, headTail ? 1 : 0, std::move(elements), ground));
}

// Substitutes once: a variable's value is returned as it stands, without being instantiated in
// turn.
TERM COMPLEX_TERM::bindTerm(const TERM& t, const TERM* subst) {
  if (t.isVar()) {
    const TERM& value = subst[t.getIndex()];
    return value.isNull() ? t : value;
  }
  if (t.isComplex() && !t.getComplex().isGround()) return t.getComplex().bindVars(subst);
  return t;
}

TERM COMPLEX_TERM::bindVars(const TERM* subst) const {
  if (scratch.size() <= scratchDepth) scratch.resize(scratchDepth + 1);
  // The buffer is moved out, not referenced, because a nested call may resize scratch and relocate
  // its entries.
  std::vector<TERM> out = std::move(scratch[scratchDepth]);
  out.clear();
  ++scratchDepth;
  for (const TERM& arg : args) out.push_back(bindTerm(arg, subst));
  --scratchDepth;

  COMPLEX_TERM key(kind, functorOrTail, {}, false);
  if (hasTail()) {
    const TERM& tail = out[1];
    if (isFlatList(tail)) {
      // [H|T] with T a list: H followed by T's elements.
      const std::vector<TERM>& elements = tail.getComplex().getArgs();
      // Dropping the tail leaves elements valid, as it refers to the interned list and not to out.
      // With H=1 and T=[2,3], out goes from {1,[2,3]} to {1,2,3}; an empty T leaves {1}.
      out.pop_back();
      out.insert(out.end(), elements.begin(), elements.end());
      key.functorOrTail = 0;
    }
    // Otherwise the tail is still open (a variable or a [H|T] list): keep the form.
  }
  // Computed after flattening, so variables inside a spliced tail still make the result
  // non-ground.
  key.ground = allGround(out);
  key.args = std::move(out);
  TERM result = intern(key);
  // Hands the buffer back with its capacity for the next call at this depth.
  scratch[scratchDepth] = std::move(key.args);
  return result;
}

// Functors order by table index, not by spelling. The ground flag is not compared, so a lookup
// that finds an equal term keeps the flag stored first; callers must pass it correctly.
int COMPLEX_TERM::compareTo(const COMPLEX_TERM& a, const COMPLEX_TERM& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.kind == LIST) {
    bool ta = a.functorOrTail != 0, tb = b.functorOrTail != 0;
    if (ta != tb) return ta ? 1 : -1;
  } else if (a.functorOrTail != b.functorOrTail) {
    return a.functorOrTail < b.functorOrTail ? -1 : 1;
  }
  return compare(&a.args, &b.args);
}

bool COMPLEX_TERM::includesTerm(TERM t) const {
  for (const TERM& arg : args) {
    if (arg == t) return true;
    if (arg.isComplex() && arg.getComplex().includesTerm(t)) return true;
  }
  return false;
}

void COMPLEX_TERM::getComplexVars(std::set<TERM>& vars) const {
  for (const TERM& arg : args) {
    if (arg.isVar())
      vars.insert(arg);
    else if (arg.isComplex())
      arg.getComplex().getComplexVars(vars);
  }
}

unsigned COMPLEX_TERM::getNestingLevel() const {
  unsigned deepest = 0;
  for (const TERM& arg : args)
    if (arg.isComplex()) deepest = std::max(deepest, arg.getComplex().getNestingLevel());
  return deepest + 1;
}

bool COMPLEX_TERM::isUnbound(const bool* bound) const {
  if (ground) return false;
  for (const TERM& arg : args) {
    if (arg.isVar() && !bound[arg.getIndex()]) return true;
    if (arg.isComplex() && arg.getComplex().isUnbound(bound)) return true;
  }
  return false;
}

// A variable bound at the position itself still counts as unbound: for position 2, binding
// position 1 is bound, 2 is not.
bool COMPLEX_TERM::isUnbound(const int* bindingPosition, int position) const {
  if (ground) return false;
  for (const TERM& arg : args) {
    if (arg.isVar() && bindingPosition[arg.getIndex()] >= position) return true;
    if (arg.isComplex() && arg.getComplex().isUnbound(bindingPosition, position)) return true;
  }
  return false;
}

bool COMPLEX_TERM::isUnbound(const TERM* subst) const {
  if (ground) return false;
  for (const TERM& arg : args) {
    if (arg.isVar() && subst[arg.getIndex()].isNull()) return true;
    if (arg.isComplex() && arg.getComplex().isUnbound(subst)) return true;
  }
  return false;
}

// An unbound tail fails as well, since its marker is no complex term. Tails that are themselves
// complex are checked by the loop.
bool COMPLEX_TERM::areListsProperlyBound(const TERM* subst) const {
  if (hasTail() && args[1].isVar()) {
    const TERM& value = subst[args[1].getIndex()];
    if (!value.isComplex() || !value.getComplex().isList()) return false;
  }
  for (const TERM& arg : args)
    if (arg.isComplex() && !arg.getComplex().areListsProperlyBound(subst)) return false;
  return true;
}

std::ostream& operator<<(std::ostream& out, const COMPLEX_TERM& term) {
  const std::vector<TERM>& args = term.getArgs();
  if (term.isFunction()) return out << term.getFunctorName() << '(' << args << ')';
  if (term.hasTail() && !term.isGround()) return out << '[' << args[0] << '|' << args[1] << ']';
  return out << '[' << args << ']';
}
