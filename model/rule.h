// Rules: an owned head (disjunction) and an owned body (conjunction), either may be absent;
// the ground rule adds the answer-set engine's per-rule state.
#pragma once

#include <cstdint>
#include <ostream>
#include <type_traits>
#include <utility>

#include "model/conjunction.h"
#include "model/disjunction.h"
#include "model/gatom.h"
#include "model/literal.h"

// Head and body of both rule forms. Copies never share them. A rule with both holds them in
// one block (one allocation per rule instead of two), and the rule itself is one word: the
// address of its head, body or block, with two bits telling which it has.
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
      w = address(new PARTS{HEAD(*newHead), BODY(*newBody)}) | HasHead | HasBody;
    else if (newHead)
      w = address(new HEAD(*newHead)) | HasHead;
    else if (newBody)
      w = address(new BODY(*newBody)) | HasBody;
    erase();
    word = w;
  }
  // Releases head and body; the rule is then without both.
  void erase() {
    switch (word & Bits) {
      case HasHead | HasBody: delete static_cast<PARTS*>(pointer()); break;
      case HasHead: delete static_cast<HEAD*>(pointer()); break;
      case HasBody: delete static_cast<BODY*>(pointer()); break;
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
