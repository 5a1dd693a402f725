// The instantiation cell: construction over a literal and a substitution, the phases over
// EDB, I and the delta interpretation, and the walk through index ranges.
#include "grounding/cell.h"

#include "driver/program.h"
#include "model/complex_term.h"

// ---------------------------------------------------------------------------------------------
// ARGUMENT_BITS

void ARGUMENT_BITS::push_back(bool bit) {
  unsigned i = count++;
  if (i < 64) {
    if (bit) low |= std::uint64_t(1) << i;
    return;
  }
  unsigned word = (i - 64) / 64;
  if (word >= high.size()) high.push_back(0);
  if (bit) high[word] |= std::uint64_t(1) << ((i - 64) % 64);
}

bool ARGUMENT_BITS::any() const {
  if (low) return true;
  for (std::uint64_t w : high)
    if (w) return true;
  return false;
}

void ARGUMENT_BITS::clear() {
  low = 0;
  high.clear();
  count = 0;
}

// ---------------------------------------------------------------------------------------------
// cell

namespace {

// Whether the index holds the argument for every phase the cell may visit: EDB for a
// facts-only predicate, I for the phases 1 and 2, the delta parts for 3 and 4.
bool indexServes(const INDEX_TYPE* index, int argument, PREDICATE_NAMES::TYPE type,
                 int consider) {
  if (!index || argument < 0 || static_cast<unsigned>(argument) >= index->getArity()) return false;
  INDEX_ON s = index->getState(static_cast<unsigned>(argument));
  if (type == PREDICATE_NAMES::typeEDB) return s == INDEXED_ON_EDB;
  if (consider == 0) return s == INDEXED_ON_I || s == INDEXED_ON_I_AND_DELTA;
  return s == INDEXED_ON_I_AND_DELTA;
}

}  // namespace

cell::cell(const TLITERAL<ATOM>& literal, const TERM* substitution, const INTERPRET* delta,
           const unsigned* /*atomCountsI*/, const unsigned* /*atomCountsDelta*/, int consider,
           const INDEX_TYPE* index, int indexArgument)
    : predicateType(literal.getType()), consider(consider), indexArgument(indexArgument) {
  initializeStatus(literal, substitution);
  if (predicateType == PREDICATE_NAMES::typeBuiltin || allBound) return;
  // An index that does not hold the argument for the phases read would give empty ranges;
  // the cell then scans the atom sets instead.
  if (index && literal.getParams() && isSubtermKey(this->indexArgument, literal.getParams()->size())) {
    // A sub-term index holds EDB, or I for a cell that reads I only.
    if (predicateType == PREDICATE_NAMES::typeEDB || consider == 0)
      subterm = index->findSubterm(literal, this->indexArgument);
    if (!subterm) this->indexArgument = -1;
  } else if (this->indexArgument != -1 &&
             !indexServes(index, this->indexArgument, predicateType, consider)) {
    this->indexArgument = -1;
  }
  hasCandidate = true;
  setpInstances(literal, delta, substitution, index);
}

void cell::initializeStatus(const TLITERAL<ATOM>& literal, const TERM* substitution) {
  allBound = true;
  unboundArguments.clear();
  const TERMS* args = literal.getParams();
  if (predicateType == PREDICATE_NAMES::typeAggregate || !args) return;
  for (const TERM& t : *args) {
    bool unbound;
    if (t.isVar())
      unbound = substitution[t.getIndex()].isNull();
    else if (t.isComplex())
      unbound = !t.getComplex().isGround() && t.getComplex().isUnbound(substitution);
    else
      unbound = false;
    unboundArguments.push_back(unbound);
    if (unbound) allBound = false;
  }
}

PART_OF_INTERPRET cell::lastPhase() const {
  if (predicateType == PREDICATE_NAMES::typeEDB) return PART_EDB;
  return consider == 0 ? PART_UNDEFINED_I : PART_UNDEFINED_DELTA;
}

const INTERPRET* cell::interpretationOf(PART_OF_INTERPRET phase, const INTERPRET* delta) {
  return phase >= PART_TRUE_DELTA ? delta : &I;
}

void cell::setpInstances(const TLITERAL<ATOM>& literal, const INTERPRET* delta,
                         const TERM* substitution, const INDEX_TYPE* index) {
  if (predicateType == PREDICATE_NAMES::typeEDB) {
    phase = PART_EDB;
    if (indexArgument == -1)
      candidate = EDB.find(literal);
    else
      findByIndices(literal, substitution, index);
    return;
  }
  phase = consider == 1 ? PART_TRUE_DELTA : PART_TRUE_I;
  find(literal, substitution, index, interpretationOf(phase, delta));
  crossPhases(literal, substitution, index, &I, delta);
}

void cell::crossPhases(const TLITERAL<ATOM>& literal, const TERM* substitution,
                       const INDEX_TYPE* index, const INTERPRET* interpretation,
                       const INTERPRET* delta) {
  PART_OF_INTERPRET last = lastPhase();
  while (atEnd() && phase < last) {
    phase = static_cast<PART_OF_INTERPRET>(phase + 1);
    find(literal, substitution, index, phase >= PART_TRUE_DELTA ? delta : interpretation);
  }
}

void cell::find(const TLITERAL<ATOM>& literal, const TERM* substitution, const INDEX_TYPE* index,
                const INTERPRET* interpretation) {
  if (indexArgument != -1) {
    findByIndices(literal, substitution, index);
    return;
  }
  if (!interpretation) {
    candidate = ATOMSET::FIND_RESULT();
    return;
  }
  if (phase == PART_TRUE_I || phase == PART_TRUE_DELTA)
    interpretation->findInPositivePart(literal, candidate);
  else
    interpretation->findInUndefinedPart(literal, candidate);
}

void cell::findByIndices(const TLITERAL<ATOM>& literal, const TERM* substitution,
                         const INDEX_TYPE* index) {
  const TERMS& args = *literal.getParams();
  const TERM& argument =
      subterm ? args[subterm->argument].getComplex().getArgs()[subterm->position] : args[indexArgument];
  TERM key = argument;
  if (argument.isVar())
    key = substitution[argument.getIndex()];
  else if (argument.isComplex() && !argument.getComplex().isGround())
    key = argument.getComplex().bindVars(substitution);
  INDEX_MULTIMAP::RANGE range =
      subterm ? subterm->parts[phase == PART_UNDEFINED_I ? 1 : 0].equal_range(key)
              : index->findInstancesWithKEY(key, static_cast<unsigned>(indexArgument), phase);
  indexCurrent = range.first;
  indexEnd = range.second;
  if (indexCurrent != indexEnd) candidate = *indexCurrent;
}

void cell::goToNextSubstAtom(const TLITERAL<ATOM>& literal, const INTERPRET& I,
                             const INTERPRET* delta, const TERM* substitution,
                             const INDEX_TYPE* index) {
  if (atEnd()) return;
  if (indexArgument != -1) {
    ++indexCurrent;
    if (indexCurrent != indexEnd) {
      candidate = *indexCurrent;
      // The candidates of a range lie scattered; the next one is read only after the
      // current one's instance is done, time enough to fetch its node.
      __builtin_prefetch(&*candidate.cursor);
    }
  } else {
    candidate++;
  }
  if (atEnd() && predicateType == PREDICATE_NAMES::typeIDB)
    crossPhases(literal, substitution, index, &I, delta);
}
