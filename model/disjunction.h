// Disjunctions: the atoms of a rule head in head order, written a v b; non-ground over ATOM
// and ground over GATOM.
#pragma once

#include <cstddef>
#include <utility>

#include "model/packed_vector.h"

template <class A>
class TDISJUNCTION {
 public:
  using iterator = typename PACKED_VECTOR<A>::iterator;
  using const_iterator = typename PACKED_VECTOR<A>::const_iterator;

  TDISJUNCTION() = default;
  TDISJUNCTION(const TDISJUNCTION&) = default;
  TDISJUNCTION(TDISJUNCTION&&) noexcept = default;
  TDISJUNCTION& operator=(const TDISJUNCTION&) = default;
  TDISJUNCTION& operator=(TDISJUNCTION&&) noexcept = default;
  ~TDISJUNCTION() = default;
  // A copy with the atoms in lent storage at place (room for exactly other's atoms).
  TDISJUNCTION(const TDISJUNCTION& other, A* place) : atoms(other.atoms, place) {}

  void add(const A& atom) { atoms.push_back(atom); }
  void add(A&& atom) { atoms.push_back(std::move(atom)); }

  // Removes one atom, the later ones moving one place forward; the result is the position
  // now holding the following atom (or the end).
  iterator remove(const_iterator position) { return atoms.erase(position); }

  std::size_t size() const { return atoms.size(); }
  bool empty() const { return atoms.empty(); }
  const A& operator[](std::size_t i) const { return atoms[i]; }
  A& operator[](std::size_t i) { return atoms[i]; }
  const_iterator begin() const { return atoms.cbegin(); }
  const_iterator end() const { return atoms.cend(); }
  iterator begin() { return atoms.begin(); }
  iterator end() { return atoms.end(); }

 private:
  PACKED_VECTOR<A> atoms;
};
