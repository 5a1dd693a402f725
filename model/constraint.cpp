// Constraints and weak constraints: their listing forms, with weights shown from the
// thousandths they are held in.
#include "model/constraint.h"

#include "model/print_list.h"

namespace {

template <class L>
void printBody(std::ostream& out, const TCONJUNCTION<L>& body) {
  print_list(out, body.begin(), body.end(), ", ");
}

// An integer weight as its whole part and, when there is one, "." and three fraction
// digits; a variable as the term; any other kind of term writes nothing.
void printWeight(std::ostream& out, const TERM& weight) {
  if (weight.isVar()) {
    out << weight;
    return;
  }
  if (!weight.isInt()) return;
  long long value = weight.getInt();
  if (value < 0) {
    out << '-';
    value = -value;
  }
  out << value / 1000;
  if (long long fraction = value % 1000) {
    char digits[5] = {'.', static_cast<char>('0' + fraction / 100),
                      static_cast<char>('0' + fraction / 10 % 10),
                      static_cast<char>('0' + fraction % 10), '\0'};
    out << digits;
  }
}

void printLevel(std::ostream& out, const TERM& level) {
  if (level.isVar() || level.isInt()) out << level;
}

template <class L>
void printWeak(std::ostream& out, const TWEAKCONSTRAINT<L>& constraint) {
  out << ":~ ";
  printBody(out, constraint.getBody());
  out << ". [";
  printWeight(out, constraint.getWeight());
  out << ':';
  printLevel(out, constraint.getLevel());
  out << ']';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<ATOM> >& constraint) {
  out << ":- ";
  printBody(out, constraint.getBody());
  return out << '.';
}

std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<GATOM> >& constraint) {
  out << ":- ";
  printBody(out, constraint.getBody());
  return out << '.';
}

std::ostream& operator<<(std::ostream& out,
                         const TWEAKCONSTRAINT<TLITERAL<ATOM> >& constraint) {
  printWeak(out, constraint);
  return out;
}

std::ostream& operator<<(std::ostream& out,
                         const TWEAKCONSTRAINT<TLITERAL<GATOM> >& constraint) {
  printWeak(out, constraint);
  return out;
}
