// Conjunctions (rule bodies, constraint bodies, queries, aggregate sets, choice conditions):
// an array of literals with every positive literal before every negative one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include "model/literal.h"
#include "model/packed_vector.h"

// Invariant: literals [0, split) are positive and [split, end) are negative. Every operation
// here keeps it; callers that change a literal's sign in place through the mutable iterators
// must restore it with recomputeSplit().
template <class L>
class TCONJUNCTION {
 public:
  using iterator = typename PACKED_VECTOR<L>::iterator;
  using const_iterator = typename PACKED_VECTOR<L>::const_iterator;

  TCONJUNCTION() = default;
  // The split is found again by scanning for the first negative literal.
  TCONJUNCTION(const TCONJUNCTION& other) : literals(other.literals) { split = scanSplit(); }
  // The same, the literals in lent storage at place (room for exactly other's literals).
  TCONJUNCTION(const TCONJUNCTION& other, L* place) : literals(other.literals, place) {
    split = scanSplit();
  }
  TCONJUNCTION(TCONJUNCTION&& other) noexcept
      : literals(std::move(other.literals)), split(other.split) {
    other.literals.clear();
    other.split = 0;
  }
  TCONJUNCTION& operator=(const TCONJUNCTION& other) {
    if (this != &other) {
      literals = other.literals;
      split = scanSplit();
    }
    return *this;
  }
  TCONJUNCTION& operator=(TCONJUNCTION&& other) noexcept {
    if (this != &other) {
      literals = std::move(other.literals);
      split = other.split;
      other.literals.clear();
      other.split = 0;
    }
    return *this;
  }
  ~TCONJUNCTION() = default;

  // A positive literal goes after the positive ones, a negative one to the end; each sign
  // keeps its order of addition.
  void add(const L& literal) {
    if (literal.isNegative()) {
      literals.push_back(literal);
    } else {
      literals.insert(literals.begin() + split, literal);
      ++split;
    }
  }

  // A positive literal goes before all literals, a negative one before the negative ones.
  void insertFront(const L& literal) {
    if (literal.isNegative()) {
      literals.insert(literals.begin() + split, literal);
    } else {
      literals.insert(literals.begin(), literal);
      ++split;
    }
  }

  // Removes one literal, the later ones moving one place forward; the result is the
  // position now holding the following literal (or the end).
  iterator remove(const_iterator position) {
    std::size_t at = static_cast<std::size_t>(position - literals.cbegin());
    if (at < split) --split;
    return literals.erase(position);
  }

  // Appends without sorting by sign; a run of such appends ends with recomputeSplit().
  void appendRaw(const L& literal) { literals.push_back(literal); }
  // Moves the positive literals before the negative ones (each sign keeping its order; a
  // body already in that order is left as it is) and sets the split.
  void recomputeSplit() {
    std::stable_partition(literals.begin(), literals.end(),
                          [](const L& literal) { return !literal.isNegative(); });
    split = scanSplit();
  }

  // The first equal literal, searched in the part of the literal's sign; end() when none.
  const_iterator find(const L& literal) const {
    const_iterator first = literal.isNegative() ? negBegin() : begin();
    const_iterator last = literal.isNegative() ? end() : posEnd();
    const_iterator found = std::find(first, last, literal);
    return found == last ? end() : found;
  }
  iterator find(const L& literal) {
    const_iterator found = std::as_const(*this).find(literal);
    return literals.begin() + (found - literals.cbegin());
  }

  // Declared for the non-ground body; defined with the safety check.
  bool isSafe() const;

  std::size_t size() const { return literals.size(); }
  bool empty() const { return literals.empty(); }
  std::size_t positiveCount() const { return split; }
  std::size_t negativeCount() const { return literals.size() - split; }
  const L& operator[](std::size_t i) const { return literals[i]; }
  L& operator[](std::size_t i) { return literals[i]; }

  const_iterator begin() const { return literals.cbegin(); }
  const_iterator end() const { return literals.cend(); }
  const_iterator posBegin() const { return literals.cbegin(); }
  const_iterator posEnd() const { return literals.cbegin() + split; }
  const_iterator negBegin() const { return posEnd(); }
  const_iterator negEnd() const { return literals.cend(); }
  iterator begin() { return literals.begin(); }
  iterator end() { return literals.end(); }
  iterator posBegin() { return literals.begin(); }
  iterator posEnd() { return literals.begin() + split; }
  iterator negBegin() { return posEnd(); }
  iterator negEnd() { return literals.end(); }

 private:
  std::size_t scanSplit() const {
    std::size_t i = 0;
    while (i < literals.size() && !literals[i].isNegative()) ++i;
    return i;
  }

  PACKED_VECTOR<L> literals;
  std::size_t split = 0;
};

// Defined with the safety check.
template <>
bool TCONJUNCTION<TLITERAL<ATOM> >::isSafe() const;
