// PACKED_VECTOR: the element array of heads and bodies, 16 bytes, that can also live in
// storage lent by an enclosing block (a stored rule keeps head, body and elements in one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "driver/exit.h"

// A growable array with a 32-bit length and room. Lent storage is never freed here; growing
// past it moves the elements to a buffer of the vector's own. Copies have no spare room.
template <class T>
class PACKED_VECTOR {
 public:
  using iterator = T*;
  using const_iterator = const T*;

  PACKED_VECTOR() = default;
  PACKED_VECTOR(const PACKED_VECTOR& other) {
    if (other.count) {
      items = allocate(other.count);
      room = other.count;
      copyIn(other);
    }
  }
  // A copy in the lent storage at place, room for exactly other's elements.
  PACKED_VECTOR(const PACKED_VECTOR& other, T* place) : items(place), room(other.count), lent(1) {
    copyIn(other);
  }
  PACKED_VECTOR(PACKED_VECTOR&& other) noexcept { take(other); }
  PACKED_VECTOR& operator=(const PACKED_VECTOR& other) {
    if (this == &other) return *this;
    clear();
    if (room < other.count) {
      release();
      items = allocate(other.count);
      room = other.count;
    }
    copyIn(other);
    return *this;
  }
  PACKED_VECTOR& operator=(PACKED_VECTOR&& other) noexcept {
    if (this != &other) {
      clear();
      release();
      take(other);
    }
    return *this;
  }
  ~PACKED_VECTOR() {
    clear();
    release();
  }

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  T& operator[](std::size_t i) { return items[i]; }
  const T& operator[](std::size_t i) const { return items[i]; }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
  const T* cbegin() const { return items; }
  const T* cend() const { return items + count; }

  void push_back(const T& value) {
    if (count == room) {
      T copy(value);  // value may be one of the elements
      grow();
      new (items + count) T(std::move(copy));
    } else {
      new (items + count) T(value);
    }
    ++count;
  }
  void push_back(T&& value) {
    if (count == room) {
      T moved(std::move(value));
      grow();
      new (items + count) T(std::move(moved));
    } else {
      new (items + count) T(std::move(value));
    }
    ++count;
  }
  // Inserts before position, the later elements moving one place back; returns the place.
  T* insert(const T* position, const T& value) {
    std::size_t at = static_cast<std::size_t>(position - items);
    T copy(value);
    if (count == room) grow();
    if (at == count) {
      new (items + count) T(std::move(copy));
    } else {
      new (items + count) T(std::move(items[count - 1]));
      for (std::size_t i = count - 1; i > at; --i) items[i] = std::move(items[i - 1]);
      items[at] = std::move(copy);
    }
    ++count;
    return items + at;
  }
  // Removes one element, the later ones moving one place forward; returns its place.
  T* erase(const T* position) {
    std::size_t at = static_cast<std::size_t>(position - items);
    for (std::size_t i = at; i + 1 < count; ++i) items[i] = std::move(items[i + 1]);
    items[--count].~T();
    return items + at;
  }
  void clear() {
    for (std::size_t i = count; i-- > 0;) items[i].~T();
    count = 0;
  }

 private:
  static T* allocate(std::size_t n) {
    if (n > MaxRoom) InternalError("PACKED_VECTOR length");
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void copyIn(const PACKED_VECTOR& other) {
    for (const T& value : other) new (items + count++) T(value);
  }
  // The elements move to a buffer of their own with twice the room (elements stay valid
  // through the move; only pointers to them change, as in std::vector).
  void grow() {
    std::size_t wanted = room ? 2 * std::size_t{room} : 1;
    T* fresh = allocate(wanted);
    for (std::size_t i = 0; i < count; ++i) {
      new (fresh + i) T(std::move(items[i]));
      items[i].~T();
    }
    release();
    items = fresh;
    room = static_cast<std::uint32_t>(wanted);
  }
  void release() {
    if (items && !lent) ::operator delete(items);
    items = nullptr;
    room = 0;
    lent = 0;
  }
  // Takes other's elements (its buffer, unless lent), leaving it empty.
  void take(PACKED_VECTOR& other) {
    if (!other.lent) {
      items = other.items;
      count = other.count;
      room = other.room;
      other.items = nullptr;
      other.count = 0;
      other.room = 0;
      return;
    }
    if (other.count) {
      items = allocate(other.count);
      room = other.count;
      for (T& value : other) new (items + count++) T(std::move(value));
      other.clear();
    }
  }

  static constexpr std::size_t MaxRoom = (std::size_t{1} << 31) - 1;

  T* items = nullptr;
  std::uint32_t count = 0;
  std::uint32_t room : 31 = 0;
  std::uint32_t lent : 1 = 0;
};
