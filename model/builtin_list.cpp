// Built-in predicates on lists: #head, #tail, #last, #length, #member, #subList, #append,
// #insLast, #insnth, #getnth, #delnth, #reverse and #flatten.
#include <algorithm>
#include <vector>

#include "model/builtin.h"
#include "model/builtin_values.h"
#include "model/complex_term.h"

namespace {

// The elements of a result list are gathered here; its capacity survives every evaluation, so
// that a result that is already interned costs no allocation.
std::vector<TERM> resultElements;

bool isProperList(const TERM& t) {
  return t.isComplex() && t.getComplex().isList() && !t.getComplex().hasTail();
}

// The elements of a list argument, or null when its value is not a ground list.
const std::vector<TERM>* listValue(const TERM& arg, const TERM* substitution) {
  TERM value;
  if (!builtinArgumentValue(arg, substitution, value) || !isProperList(value)) return nullptr;
  const COMPLEX_TERM& list = value.getComplex();
  return list.isGround() ? &list.getArgs() : nullptr;
}

// The value of an element argument; false when it is unbound or not ground.
bool elementValue(const TERM& arg, const TERM* substitution, TERM& value) {
  if (!builtinArgumentValue(arg, substitution, value)) return false;
  return !value.isNull() && !value.isVar() && (!value.isComplex() || value.getComplex().isGround());
}

// The value of a position argument; false when it is no integer.
bool positionValue(const TERM& arg, const TERM* substitution, long long& position) {
  const TERM& value = builtinPlainValue(arg, substitution);
  if (!value.isInt()) return false;
  position = value.getInt();
  return true;
}

// Interns the elements as a ground list. The key is a local object, so its element buffer can
// be taken back afterwards and reused by the next result.
TERM internList(std::vector<TERM>& elements) {
  COMPLEX_TERM key(COMPLEX_TERM::LIST, 0, std::move(elements), true);
  TERM list = COMPLEX_TERM::intern(key);
  elements = std::move(const_cast<std::vector<TERM>&>(key.getArgs()));
  return list;
}

// Appends the elements of in to out, replacing every list element by its own flattened
// elements at any depth; function terms stay whole.
void flattenList(const std::vector<TERM>& in, std::vector<TERM>& out) {
  for (const TERM& element : in) {
    if (isProperList(element))
      flattenList(element.getComplex().getArgs(), out);
    else
      out.push_back(element);
  }
}

// Binds an unbound output variable to value, or tells whether the output's value is value.
bool checkOrSetOutputPar(const TERM& parameter, const TERM& value, TERM* substitution) {
  if (parameter.isVar()) {
    TERM& entry = substitution[parameter.getIndex()];
    if (entry.isNull()) {
      entry = value;
      return true;
    }
    return entry == value;
  }
  return parameter == value;
}

// Interns the gathered result list and hands it to the output parameter.
bool outputList(const TERM& parameter, TERM* substitution) {
  TERM list = internList(resultElements);
  return checkOrSetOutputPar(parameter, list, substitution);
}

}  // namespace

bool HEAD_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 2);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  if (!list || list->empty()) return false;
  return checkOrSetOutputPar((*args)[1], list->front(), substitution);
}

bool TAIL_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 2);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  if (!list || list->empty()) return false;
  resultElements.assign(list->begin() + 1, list->end());
  return outputList((*args)[1], substitution);
}

bool LAST_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 2);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  if (!list || list->empty()) return false;
  return checkOrSetOutputPar((*args)[1], list->back(), substitution);
}

bool LENGTH_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 2);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  if (!list) return false;
  return checkOrSetOutputPar((*args)[1], TERM(static_cast<int>(list->size()), 0), substitution);
}

bool MEMBER_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 2);
  if (!args) return false;
  TERM element;
  if (!elementValue((*args)[0], substitution, element)) return false;
  const std::vector<TERM>* list = listValue((*args)[1], substitution);
  return list && std::find(list->begin(), list->end(), element) != list->end();
}

bool SUBLIST_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 2);
  if (!args) return false;
  const std::vector<TERM>* part = listValue((*args)[0], substitution);
  const std::vector<TERM>* list = part ? listValue((*args)[1], substitution) : nullptr;
  if (!list) return false;
  // The empty list occurs in every list, the empty one included.
  return part->empty() ||
         std::search(list->begin(), list->end(), part->begin(), part->end()) != list->end();
}

bool APPEND_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 3);
  if (!args) return false;
  const std::vector<TERM>* first = listValue((*args)[0], substitution);
  const std::vector<TERM>* second = first ? listValue((*args)[1], substitution) : nullptr;
  if (!second) return false;
  resultElements.assign(first->begin(), first->end());
  resultElements.insert(resultElements.end(), second->begin(), second->end());
  return outputList((*args)[2], substitution);
}

bool INSLAST_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 3);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  TERM element;
  if (!list || !elementValue((*args)[1], substitution, element)) return false;
  resultElements.assign(list->begin(), list->end());
  resultElements.push_back(element);
  return outputList((*args)[2], substitution);
}

bool INSNTH_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 4);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  TERM element;
  long long n;
  if (!list || !elementValue((*args)[1], substitution, element) ||
      !positionValue((*args)[2], substitution, n))
    return false;
  if (n < 1 || n > static_cast<long long>(list->size()) + 1) return false;
  resultElements.assign(list->begin(), list->end());
  resultElements.insert(resultElements.begin() + (n - 1), element);
  return outputList((*args)[3], substitution);
}

bool GETNTH_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 3);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  long long n;
  if (!list || !positionValue((*args)[1], substitution, n)) return false;
  if (n < 1 || n > static_cast<long long>(list->size())) return false;
  return checkOrSetOutputPar((*args)[2], (*list)[n - 1], substitution);
}

bool DELNTH_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 3);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  long long n;
  if (!list || !positionValue((*args)[1], substitution, n)) return false;
  if (n < 1 || n > static_cast<long long>(list->size())) return false;
  resultElements.assign(list->begin(), list->end());
  resultElements.erase(resultElements.begin() + (n - 1));
  return outputList((*args)[2], substitution);
}

bool REVERSE_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 2);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  if (!list) return false;
  resultElements.assign(list->rbegin(), list->rend());
  return outputList((*args)[1], substitution);
}

bool FLATTEN_BUILTIN::evaluate(const TLITERAL<ATOM>& literal, TERM* substitution) const {
  const TERMS* args = builtinArguments(literal, 2);
  if (!args) return false;
  const std::vector<TERM>* list = listValue((*args)[0], substitution);
  if (!list) return false;
  resultElements.clear();
  flattenList(*list, resultElements);
  return outputList((*args)[1], substitution);
}
