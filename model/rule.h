// Rules: an owned head (disjunction) and an owned body (conjunction), either may be absent;
// the ground rule adds the answer-set engine's per-rule state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <ostream>
#include <type_traits>
#include <utility>

#include "model/conjunction.h"
#include "model/disjunction.h"
#include "model/gatom.h"
#include "model/literal.h"

// Head and body of both rule forms. Copies never share them. A stored rule holds them in
// one block, with the head's atoms and the body's literals right behind them and no spare
// room (one allocation per rule); the rule itself is one word: the address of its block,
// with two bits telling whether it has a head, a body or both.
template <class A, class L>
class TRULE_BASE {
 public:
  using HEAD = TDISJUNCTION<A>;
  using BODY = TCONJUNCTION<L>;

  // Stores deep copies of head and body (null stays null; the body's split is found again,
  // nothing is reordered) and then releases what the rule held before. Passing the rule's
  // own head or body is allowed.
  void init(const HEAD* newHead, const BODY* newBody) {
    std::uintptr_t w = 0;
    if (newHead && newBody)
      w = address(newBlock<PARTS>(newHead, newBody)) | HasHead | HasBody;
    else if (newHead)
      w = address(newBlock<HEAD>(newHead, nullptr)) | HasHead;
    else if (newBody)
      w = address(newBlock<BODY>(nullptr, newBody)) | HasBody;
    erase();
    word = w;
  }
  // Releases head and body; the rule is then without both.
  void erase() {
    switch (word & Bits) {
      case HasHead | HasBody: freeBlock(static_cast<PARTS*>(pointer())); break;
      case HasHead: freeBlock(static_cast<HEAD*>(pointer())); break;
      case HasBody: freeBlock(static_cast<BODY*>(pointer())); break;
      default: break;
    }
    word = 0;
  }

  bool hasHead() const { return (word & HasHead) != 0; }
  bool hasBody() const { return (word & HasBody) != 0; }
  const HEAD* getHead() const { return const_cast<TRULE_BASE*>(this)->getHead(); }
  // A block's head is its first member, at the block's address.
  HEAD* getHead() { return hasHead() ? static_cast<HEAD*>(pointer()) : nullptr; }
  const BODY* getBody() const { return const_cast<TRULE_BASE*>(this)->getBody(); }
  BODY* getBody() {
    if (!hasBody()) return nullptr;
    if (hasHead()) return &static_cast<PARTS*>(pointer())->body;
    return static_cast<BODY*>(pointer());
  }

 protected:
  TRULE_BASE(const HEAD* h, const BODY* b) { init(h, b); }
  TRULE_BASE(const TRULE_BASE& other) { init(other.getHead(), other.getBody()); }
  TRULE_BASE(TRULE_BASE&& other) noexcept : word(other.word) { other.word = 0; }
  TRULE_BASE& operator=(const TRULE_BASE& other) {
    if (this != &other) init(other.getHead(), other.getBody());
    return *this;
  }
  TRULE_BASE& operator=(TRULE_BASE&& other) noexcept {
    if (this != &other) {
      erase();
      word = other.word;
      other.word = 0;
    }
    return *this;
  }
  ~TRULE_BASE() { erase(); }

 private:
  struct PARTS {
    HEAD head;
    BODY body;
  };
  static constexpr std::uintptr_t HasHead = 1, HasBody = 2, Bits = 3;
  static_assert(std::is_standard_layout_v<PARTS>, "a block's address is its head's");
  static_assert(alignof(HEAD) > Bits && alignof(BODY) > Bits && alignof(PARTS) > Bits,
                "the parts' addresses leave the two bits free");

  static constexpr std::size_t roundUp(std::size_t n, std::size_t alignment) {
    return (n + alignment - 1) / alignment * alignment;
  }
  static void construct(PARTS* place, const HEAD* head, A* atoms, const BODY* body, L* literals) {
    new (place) PARTS{HEAD(*head, atoms), BODY(*body, literals)};
  }
  static void construct(HEAD* place, const HEAD* head, A* atoms, const BODY*, L*) {
    new (place) HEAD(*head, atoms);
  }
  static void construct(BODY* place, const HEAD*, A*, const BODY* body, L* literals) {
    new (place) BODY(*body, literals);
  }
  // One block: the object P, then the head's atoms, then the body's literals.
  template <class P>
  static P* newBlock(const HEAD* head, const BODY* body) {
    const std::size_t atomsAt = roundUp(sizeof(P), alignof(A));
    const std::size_t literalsAt = roundUp(atomsAt + (head ? head->size() : 0) * sizeof(A), alignof(L));
    const std::size_t total = literalsAt + (body ? body->size() : 0) * sizeof(L);
    char* block = static_cast<char*>(::operator new(total));
    P* place = reinterpret_cast<P*>(block);
    construct(place, head, reinterpret_cast<A*>(block + atomsAt), body,
              reinterpret_cast<L*>(block + literalsAt));
    return place;
  }
  template <class P>
  static void freeBlock(P* block) {
    block->~P();
    ::operator delete(static_cast<void*>(block));
  }

  static std::uintptr_t address(void* parts) { return reinterpret_cast<std::uintptr_t>(parts); }
  void* pointer() const { return reinterpret_cast<void*>(word & ~Bits); }

  std::uintptr_t word = 0;
};

template <class A, class L>
class TRULE : public TRULE_BASE<A, L> {
 public:
  using typename TRULE_BASE<A, L>::HEAD;
  using typename TRULE_BASE<A, L>::BODY;

  TRULE(const HEAD* head, const BODY* body) : TRULE_BASE<A, L>(head, body) {}
  TRULE(const TRULE&) = default;
  TRULE(TRULE&&) noexcept = default;
  TRULE& operator=(const TRULE&) = default;
  TRULE& operator=(TRULE&&) noexcept = default;
  ~TRULE() = default;

  // Declared for the non-ground rule; defined with the safety check.
  bool isSafe() const;
};

// Defined with the safety check.
template <>
bool TRULE<ATOM, TLITERAL<ATOM> >::isSafe() const;

// The ground rule. Construction and copying set the engine's state to its start values
// (the copy keeps the seven counters); init() and copy assignment leave it alone;
// moving carries all of it along.
template <>
class TRULE<GATOM, TLITERAL<GATOM> > : public TRULE_BASE<GATOM, TLITERAL<GATOM> > {
 public:
  TRULE(const HEAD* head, const BODY* body) : TRULE_BASE(head, body) {}
  TRULE(const TRULE& other)
      : TRULE_BASE(other),
        satisfied(other.satisfied),
        openHead(other.openHead),
        openPosBody(other.openPosBody),
        undefinedNegBody(other.undefinedNegBody),
        mbtHead(other.mbtHead),
        mbtPosBody(other.mbtPosBody),
        supportedHead(other.supportedHead) {}
  TRULE(TRULE&& other) noexcept : TRULE_BASE(std::move(other)) { copyEngineState(other); }
  TRULE& operator=(const TRULE& other) {
    TRULE_BASE::operator=(other);
    return *this;
  }
  TRULE& operator=(TRULE&& other) noexcept {
    if (this != &other) {
      TRULE_BASE::operator=(std::move(other));
      copyEngineState(other);
    }
    return *this;
  }
  ~TRULE() = default;

  std::uint32_t unfoundedBodyCount = 0;
  bool supportCandidate = false;
  bool headCycleFree = true;
  // The engine's counters are 32 bits wide: grounded statements can exceed 65535 literals of
  // one kind.
  std::uint32_t satisfied = 0;
  std::uint32_t openHead = 0;
  std::uint32_t openPosBody = 0;
  std::uint32_t undefinedNegBody = 0;
  std::uint32_t mbtHead = 0;
  std::uint32_t mbtPosBody = 0;
  std::uint32_t supportedHead = 0;

 private:
  void copyEngineState(const TRULE& other) {
    unfoundedBodyCount = other.unfoundedBodyCount;
    supportCandidate = other.supportCandidate;
    headCycleFree = other.headCycleFree;
    satisfied = other.satisfied;
    openHead = other.openHead;
    openPosBody = other.openPosBody;
    undefinedNegBody = other.undefinedNegBody;
    mbtHead = other.mbtHead;
    mbtPosBody = other.mbtPosBody;
    supportedHead = other.supportedHead;
  }
};

// Head atoms joined by " v " (nothing for no or an empty head); with a body, " :- " and the
// body literals joined by ", "; then ".". No line end.
std::ostream& operator<<(std::ostream& out, const TRULE<ATOM, TLITERAL<ATOM> >& rule);
std::ostream& operator<<(std::ostream& out, const TRULE<GATOM, TLITERAL<GATOM> >& rule);
