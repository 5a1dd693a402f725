// PAGED_STORE: an append-only array of trivially copyable records in pages of a fixed size
// that never move, so growing copies nothing and holds less than one page beyond the records.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Record i lies in page i >> PageBits at i & (2^PageBits - 1). A page's memory is left
// untouched until records are written into it.
template <class T, unsigned PageBits = 10>
class PAGED_STORE {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "records are copied and dropped as raw memory");

 public:
  PAGED_STORE() = default;
  PAGED_STORE(const PAGED_STORE&) = delete;
  PAGED_STORE& operator=(const PAGED_STORE&) = delete;
  // Moving takes the pages along (records keep their addresses) and leaves an empty store.
  PAGED_STORE(PAGED_STORE&& other) noexcept { *this = std::move(other); }
  PAGED_STORE& operator=(PAGED_STORE&& other) noexcept {
    pages = std::move(other.pages);
    other.pages.clear();
    count = std::exchange(other.count, 0);
    return *this;
  }

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }

  T& operator[](std::size_t i) { return pages[i >> PageBits].get()[i & Mask]; }
  const T& operator[](std::size_t i) const { return pages[i >> PageBits].get()[i & Mask]; }

  // Appends a copy of record; its index is size() - 1 afterwards.
  T& push_back(const T& record) {
    if ((count >> PageBits) == pages.size())
      pages.emplace_back(static_cast<T*>(::operator new(PageSize * sizeof(T))));
    T* at = pages.back().get() + (count & Mask);
    ++count;
    return *new (at) T(record);
  }

 private:
  static constexpr std::size_t PageSize = std::size_t{1} << PageBits;
  static constexpr std::size_t Mask = PageSize - 1;
  struct Free {
    void operator()(T* p) const { ::operator delete(p); }
  };

  std::vector<std::unique_ptr<T, Free> > pages;
  std::size_t count = 0;
};
