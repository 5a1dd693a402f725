// The planning records' constructors and K-syntax printers, and the planning front-end's
// shared state.
#include "frontends/plan_records.h"

// Copies the reader's atoms and literal lists into records that own their text, and prints those
// records as K syntax. The raw pointers a record is built from use null for "absent", and its
// optionals keep that apart from an empty list. Printing depends on more than the record: it looks
// the head's name up among the declared fluents and consults costLevelsUsed, so the same record
// can print differently as reading goes on.
PREDICATE_NAMES fluents;
PREDICATE_NAMES actions;
std::vector<KRULE> krules;
std::vector<KRULE> declarations;
KLITERALS* Goal = nullptr;
int maxPlanLengthParsed = -1;
unsigned maxActionArity = 0;
bool costsUsed = false;
bool costLevelsUsed = false;
bool execCyclic = false;
int declType = 0;
bool init = false;
bool timeAllowed = false;

KPARAMS::KPARAMS(const char* first, const char* second, const char* third) {
  items.emplace_back(first);
  if (second != nullptr) items.emplace_back(second);
  if (third != nullptr) items.emplace_back(third);
}

KATOM::KATOM(bool negated, const char* name, const KPARAMS* params)
    : negated(negated), name(name) {
  if (params != nullptr) this->params = params->items;
}

void KATOM::push_back_param(const char* text) {
  if (!params) params.emplace();
  params->emplace_back(text);
}

namespace {

// Null becomes an empty optional, while an empty list stays a present one. The value is copied, so
// the caller may free its own afterwards.
template <class T>
std::optional<T> copyOf(const T* value) {
  if (value == nullptr) return std::nullopt;
  return *value;
}

}  // namespace

KRULE::KRULE(const KATOM* head, const KLITERALS* ifList, const KLITERALS* afterList,
             bool initial, bool guess, bool isDecl, const char* costs)
    : initial(initial),
      guess(guess),
      isDecl(isDecl),
      headAtom(copyOf(head)),
      ifList(copyOf(ifList)),
      afterList(copyOf(afterList)) {
  if (costs != nullptr) this->costs = costs;
}

bool isFluent(const std::string& name) { return fluents.find(name.c_str()).second; }
bool isAction(const std::string& name) { return actions.find(name.c_str()).second; }

std::ostream& operator<<(std::ostream& out, const KATOM& atom) {
  if (atom.negated) out << '-';
  out << atom.name;
  if (atom.params && !atom.params->empty()) {
    out << '(';
    for (std::size_t i = 0; i < atom.params->size(); ++i)
      out << (i > 0 ? "," : "") << (*atom.params)[i];
    out << ')';
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const KLITERALS& literals) {
  for (std::size_t i = 0; i < literals.size(); ++i)
    out << (i > 0 ? "," : "") << (literals[i].naf ? "not " : "") << literals[i].atom;
  return out;
}

std::ostream& operator<<(std::ostream& out, const KRULE& rule) {
  if (rule.headAtom) {
    // A head that is no declared fluent prints with the action keyword, so its name must be
    // entered in fluents before the record is printed.
    bool fluent = isFluent(rule.headAtom->name);
    if (rule.isDecl)
      out << (fluent ? "fluents: " : "actions: ");
    else if (rule.guess)
      out << (fluent ? "total " : "executable ");
    else
      out << "caused ";
    out << *rule.headAtom;
  } else {
    out << "caused false";
  }
  if (rule.ifList) out << (rule.isDecl ? " requires " : " if ") << *rule.ifList;
  if (rule.isDecl && rule.costs) {
    out << " costs ";
    // Unless levels are in use, only the part before ":" is shown: "3:1" prints as 3. A text
    // without ":" prints whole, because find then yields npos.
    if (costLevelsUsed)
      out << *rule.costs;
    else
      out << rule.costs->substr(0, rule.costs->find(':'));
  }
  if (rule.afterList) out << (rule.isDecl ? " where " : " after ") << *rule.afterList;
  return out << '.';
}
