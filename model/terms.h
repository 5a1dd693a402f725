// Argument lists of atoms: one heap block holding a reference count, the length and the terms
// right behind them, shared between atom copies; its order and printed form.
#pragma once

#include <cstddef>
#include <new>
#include <ostream>
#include <vector>

#include "driver/exit.h"
#include "model/node_pool.h"
#include "model/term.h"

class TERMS {
 public:
  // A new list with one reference holding copies of the n terms (n default terms for null).
  static TERMS* make(const TERM* source, std::size_t n) {
    void* block = allocateBlock(n);
    TERMS* list = new (block) TERMS(static_cast<unsigned>(n));
    TERM* out = list->data();
    for (std::size_t i = 0; i < n; ++i) new (out + i) TERM(source ? source[i] : TERM());
    return list;
  }
  static TERMS* make(const std::vector<TERM>& source) { return make(source.data(), source.size()); }
  static TERMS* make(const TERMS& source) { return make(source.data(), source.size()); }

  // Reference counting: release frees the block with its last reference.
  void retain() { ++refs; }
  void release() {
    if (--refs == 0) {
      std::size_t n = count;
      this->~TERMS();
      freeBlock(this, n);
    }
  }
  bool isShared() const { return refs > 1; }

  // Gives the pools' slabs whose lists are all freed back to the heap, in each pool whose
  // free lists have doubled since it was last trimmed (single terms share the pool of
  // empty lists). Cheap to call often.
  static void trimPools() {
#ifndef OSTREL_FREE_AT_EXIT
    poolOf<0>().trimIfGrown();
    poolOf<1>().trimIfGrown();
    poolOf<2>().trimIfGrown();
    poolOf<3>().trimIfGrown();
#endif
  }

 private:
  // Lists of up to three terms, nearly every atom's, come from pools of their size (plain
  // heap in sanitizer builds, as for every pool).
  static constexpr std::size_t PooledTerms = 3;
  template <std::size_t N>
  static NODE_POOL& poolOf() {
    return NODE_POOL::of<sizeof(TERMS) + N * sizeof(TERM)>();
  }
  static NODE_POOL* poolFor(std::size_t n) {
#ifndef OSTREL_FREE_AT_EXIT
    switch (n) {
      case 0: return &poolOf<0>();
      case 1: return &poolOf<1>();
      case 2: return &poolOf<2>();
      case 3: return &poolOf<3>();
      default: break;
    }
#else
    (void)n;
#endif
    return nullptr;
  }
  static void* allocateBlock(std::size_t n) {
    if (NODE_POOL* pool = poolFor(n)) return pool->take();
    return ::operator new(sizeof(TERMS) + n * sizeof(TERM));
  }
  static void freeBlock(void* block, std::size_t n) {
    if (NODE_POOL* pool = poolFor(n))
      pool->give(block);
    else
      ::operator delete(block);
  }

 public:

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const TERM* data() const { return reinterpret_cast<const TERM*>(this + 1); }
  TERM* data() { return reinterpret_cast<TERM*>(this + 1); }
  const TERM* begin() const { return data(); }
  const TERM* end() const { return data() + count; }
  TERM* begin() { return data(); }
  TERM* end() { return data() + count; }
  const TERM& operator[](std::size_t i) const { return data()[i]; }
  TERM& operator[](std::size_t i) { return data()[i]; }
  const TERM& front() const { return data()[0]; }
  const TERM& back() const { return data()[count - 1]; }
  const TERM& at(std::size_t i) const {
    if (i >= count) InternalError("TERMS::at");
    return data()[i];
  }
  TERM& at(std::size_t i) {
    if (i >= count) InternalError("TERMS::at");
    return data()[i];
  }

  TERMS(const TERMS&) = delete;
  TERMS& operator=(const TERMS&) = delete;

 private:
  explicit TERMS(unsigned n) : refs(1), count(n) {}
  ~TERMS() = default;

  unsigned refs;
  unsigned count;
};

static_assert(sizeof(TERMS) % alignof(TERM) == 0, "the terms follow the header directly");

// Three-way order of argument lists (null counts as empty), as compare of term vectors.
inline int compare(const TERMS* a, const TERMS* b) {
  return compareTerms(a ? a->data() : nullptr, a ? a->size() : 0, b ? b->data() : nullptr,
                      b ? b->size() : 0);
}

// The terms joined by ",", nothing before or after.
std::ostream& operator<<(std::ostream& out, const TERMS& terms);
