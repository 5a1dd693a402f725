// TERMS_INTERNER: one shared argument list per distinct list of terms, so that the atoms of
// a program that repeat an argument list, such as (X) or (X,Y), hold one block between them.
#pragma once

#include <cstddef>
#include <vector>

#include "model/terms.h"

// An open-addressing set of lists, each holding one reference of the table. Atoms that
// share a list stay free to change their arguments: a writer copies a shared list first.
class TERMS_INTERNER {
 public:
  TERMS_INTERNER() = default;
  TERMS_INTERNER(const TERMS_INTERNER&) = delete;
  TERMS_INTERNER& operator=(const TERMS_INTERNER&) = delete;
  ~TERMS_INTERNER() { clear(); }

  // The table's list equal to the n terms, made when there is none. The caller that keeps
  // it takes a reference of its own.
  const TERMS* intern(const TERM* terms, std::size_t n);
  // Drops the table's references: lists no atom holds are freed.
  void clear();
  std::size_t size() const { return used; }

 private:
  static std::size_t hash(const TERM* terms, std::size_t n);
  static bool equal(const TERMS& list, const TERM* terms, std::size_t n);
  // The slot holding a list equal to the terms, or the free slot where it would go.
  std::size_t slotOf(const TERM* terms, std::size_t n, std::size_t h) const;
  void grow();

  std::vector<TERMS*> slots;
  std::size_t used = 0;
};
