// CHUNKED_STORE: an append-only array of trivially copyable records in chunks that double
// in size and never move, so growing copies nothing and keeps no second array alive.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// Record i lies in chunk k = bit_width(i >> FirstBits) at i - start(k); chunk 0 holds the
// first 2^FirstBits records and chunk k > 0 as many as all before it. A chunk's memory is
// left untouched until records are written into it.
template <class T, unsigned FirstBits = 4>
class CHUNKED_STORE {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "records are copied and dropped as raw memory");

 public:
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }

  T& operator[](std::size_t i) { return chunks[chunkOf(i)].get()[offsetOf(i)]; }
  const T& operator[](std::size_t i) const { return chunks[chunkOf(i)].get()[offsetOf(i)]; }

  // Appends a copy of record; its index is size() - 1 afterwards.
  T& push_back(const T& record) {
    std::size_t k = chunkOf(count);
    if (k == chunks.size()) {
      std::size_t n = k == 0 ? First : start(k);
      chunks.emplace_back(static_cast<T*>(::operator new(n * sizeof(T))));
    }
    T* at = chunks[k].get() + offsetOf(count);
    ++count;
    return *new (at) T(record);
  }
  // Drops every record, keeping the chunks for refilling.
  void clear() { count = 0; }
  // Drops every record and frees the chunks.
  void release() {
    chunks.clear();
    count = 0;
  }

 private:
  static constexpr std::size_t First = std::size_t{1} << FirstBits;
  static std::size_t chunkOf(std::size_t i) {
    return static_cast<std::size_t>(std::bit_width(i >> FirstBits));
  }
  // Index of the first record of chunk k > 0.
  static std::size_t start(std::size_t k) { return First << (k - 1); }
  static std::size_t offsetOf(std::size_t i) {
    std::size_t k = chunkOf(i);
    return k == 0 ? i : i - start(k);
  }
  struct Free {
    void operator()(T* p) const { ::operator delete(p); }
  };

  std::vector<std::unique_ptr<T, Free> > chunks;
  std::size_t count = 0;
};
