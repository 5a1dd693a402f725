// Integrity constraints (a body and a driver flag, or in the ground form the engine's
// counters) and weak constraints (a constraint with a weight and a level term).
#pragma once

#include <cstdint>
#include <ostream>

#include "model/conjunction.h"
#include "model/gatom.h"
#include "model/literal.h"
#include "model/term.h"

// The non-ground constraint. The flag is false on constraints read from the input and true
// on those the driver makes itself; the query mark is set only on those the driver makes
// from the query. Copies and assignments carry both.
template <class L>
class TCONSTRAINT : public TCONJUNCTION<L> {
 public:
  TCONSTRAINT() = default;
  explicit TCONSTRAINT(const TCONJUNCTION<L>& body, bool internal = false)
      : TCONJUNCTION<L>(body), internal(internal) {}
  TCONSTRAINT(const TCONSTRAINT&) = default;
  TCONSTRAINT(TCONSTRAINT&&) noexcept = default;
  TCONSTRAINT& operator=(const TCONSTRAINT&) = default;
  TCONSTRAINT& operator=(TCONSTRAINT&&) noexcept = default;
  ~TCONSTRAINT() = default;

  const TCONJUNCTION<L>& getBody() const { return *this; }
  TCONJUNCTION<L>& getBody() { return *this; }
  bool isInternal() const { return internal; }
  void setInternal(bool value) { internal = value; }
  bool isQueryMade() const { return queryMade; }
  void setQueryMade(bool value) { queryMade = value; }

 private:
  bool internal = false;
  bool queryMade = false;
};

// The ground constraint: its literals, then the answer-set engine's counters (0 on
// construction, carried by copies and assignments).
template <>
class TCONSTRAINT<TLITERAL<GATOM> > : public TCONJUNCTION<TLITERAL<GATOM> > {
 public:
  using BODY = TCONJUNCTION<TLITERAL<GATOM> >;

  TCONSTRAINT() = default;
  explicit TCONSTRAINT(const BODY& body) : BODY(body) {}
  TCONSTRAINT(const TCONSTRAINT&) = default;
  TCONSTRAINT(TCONSTRAINT&&) noexcept = default;
  TCONSTRAINT& operator=(const TCONSTRAINT&) = default;
  TCONSTRAINT& operator=(TCONSTRAINT&&) noexcept = default;
  ~TCONSTRAINT() = default;

  const BODY& getBody() const { return *this; }
  BODY& getBody() { return *this; }

  std::uint32_t satisfied = 0;
  std::uint32_t undefinedPos = 0;
  std::uint32_t undefinedNeg = 0;
};

// A weak constraint: the constraint of its form, then the weight (an integer in thousandths
// or a variable) and the level (an integer from 1 or a variable).
template <class L>
class TWEAKCONSTRAINT : public TCONSTRAINT<L> {
 public:
  TWEAKCONSTRAINT(const TCONJUNCTION<L>& body, const TERM& weight, const TERM& level)
      : TCONSTRAINT<L>(body), weight(weight), level(level) {}

  const TERM& getWeight() const { return weight; }
  const TERM& getLevel() const { return level; }

 private:
  TERM weight;
  TERM level;
};

// ":- " and the body literals joined by ", ", then ".".
std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<ATOM> >& constraint);
std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<GATOM> >& constraint);
// ":~ ", the body literals joined by ", ", ". [", weight, ":", level, "]". An integer weight
// is shown as a decimal with three places when it has a fraction (1500 as 1.500, 3000 as 3).
std::ostream& operator<<(std::ostream& out,
                         const TWEAKCONSTRAINT<TLITERAL<ATOM> >& constraint);
std::ostream& operator<<(std::ostream& out,
                         const TWEAKCONSTRAINT<TLITERAL<GATOM> >& constraint);
