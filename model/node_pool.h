// NODE_POOL_ALLOCATOR: an allocator for node containers that hands out single objects from
// large slabs and keeps freed ones for reuse, without a heap header per object.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// The free objects of one size: a list threaded through them, refilled a slab at a time.
// The pools of the allocator below are never destroyed (containers with static storage may
// free into them at exit); their slabs stay reachable through them.
class NODE_POOL {
 public:
  explicit NODE_POOL(std::size_t size)
      : objectSize(size < sizeof(void*) ? sizeof(void*) : (size + 7) & ~std::size_t{7}) {}
  NODE_POOL(const NODE_POOL&) = delete;
  NODE_POOL& operator=(const NODE_POOL&) = delete;
  // Releases the slabs, with every object in them.
  ~NODE_POOL() {
    for (char* slab : slabs) ::operator delete(slab);
  }

  void* take() {
    if (!freeList) refill();
    void* object = freeList;
    freeList = *static_cast<void**>(freeList);
    return object;
  }
  void give(void* object) {
    *static_cast<void**>(object) = freeList;
    freeList = object;
  }

  template <std::size_t Size>
  static NODE_POOL& of() {
    static NODE_POOL* pool = new NODE_POOL(Size);
    return *pool;
  }

 private:
  static constexpr std::size_t SlabBytes = std::size_t{1} << 16;
  void refill() {
    std::size_t count = SlabBytes / objectSize;
    char* slab = static_cast<char*>(::operator new(count * objectSize));
    slabs.push_back(slab);
    for (std::size_t i = count; i-- > 0;) give(slab + i * objectSize);
  }

  std::size_t objectSize;
  void* freeList = nullptr;
  std::vector<char*> slabs;
};

// Single objects come from the pool of their size; arrays from the heap. Builds with the
// address sanitizer use the plain heap throughout, so that every node stays checked.
template <class T>
struct NODE_POOL_ALLOCATOR {
  using value_type = T;
  NODE_POOL_ALLOCATOR() = default;
  template <class U>
  NODE_POOL_ALLOCATOR(const NODE_POOL_ALLOCATOR<U>&) {}

  T* allocate(std::size_t n) {
#ifndef OSTREL_FREE_AT_EXIT
    if (n == 1) return static_cast<T*>(NODE_POOL::of<sizeof(T)>().take());
#endif
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
#ifndef OSTREL_FREE_AT_EXIT
    if (n == 1) {
      NODE_POOL::of<sizeof(T)>().give(p);
      return;
    }
#endif
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const NODE_POOL_ALLOCATOR<U>&) const { return true; }
  template <class U>
  bool operator!=(const NODE_POOL_ALLOCATOR<U>&) const { return false; }
};
