// TERMS_INTERNER: lookup, insertion and growth of the table of shared argument lists.
#include "model/terms_interner.h"

#include <cstdint>

std::size_t TERMS_INTERNER::hash(const TERM* terms, std::size_t n) {
  // Kind and index both: variables, which the term hash leaves out, are what tells the
  // lists of a program apart.
  std::uint64_t h = n;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t word = (std::uint64_t{static_cast<unsigned>(terms[i].getKind())} << 32) |
                         terms[i].getIndex();
    h = (h + word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
  }
  return static_cast<std::size_t>(h);
}

bool TERMS_INTERNER::equal(const TERMS& list, const TERM* terms, std::size_t n) {
  if (list.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!(list[i] == terms[i])) return false;
  return true;
}

std::size_t TERMS_INTERNER::slotOf(const TERM* terms, std::size_t n, std::size_t h) const {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = h & mask;
  while (slots[i] && !equal(*slots[i], terms, n)) i = (i + 1) & mask;
  return i;
}

const TERMS* TERMS_INTERNER::intern(const TERM* terms, std::size_t n) {
  // At most half of the slots are taken, so a probe always ends at a free one.
  if (2 * (used + 1) > slots.size()) grow();
  std::size_t i = slotOf(terms, n, hash(terms, n));
  if (!slots[i]) {
    slots[i] = TERMS::make(terms, n);
    ++used;
  }
  return slots[i];
}

void TERMS_INTERNER::grow() {
  std::vector<TERMS*> old(slots.empty() ? 64 : 2 * slots.size(), nullptr);
  old.swap(slots);
  for (TERMS* list : old)
    if (list) slots[slotOf(list->data(), list->size(), hash(list->data(), list->size()))] = list;
}

void TERMS_INTERNER::clear() {
  for (TERMS* list : slots)
    if (list) list->release();
  std::vector<TERMS*>().swap(slots);
  used = 0;
}
