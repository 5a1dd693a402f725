// PrinterOutputBuilder: statement records, atom ids and the writer of the numeric ground
// program (names table, rule, weak-constraint, level, aggregate and fact lines).
#include "grounding/printer_output_builder.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "driver/exit.h"
#include "driver/program.h"
#include "model/complex_term.h"

bool haveToExit = false;
const std::string ZORV_SEPARATOR = " ";

namespace {

const std::string FalseName = "#false";
const char* const HeaderLine = "0 2 0";
const char* const ProgramLine = "-1 Parsed program:";
const char* const FakeWeakAtom = "#fake_hidden_atom_weak_constraint";

// 37 primes from 19 to 163, then 3 to 17: the factors of the set hash.
const unsigned Primes[] = {19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,  71,
                           73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137,
                           139, 149, 151, 157, 163, 3,   5,   7,   11,  13,  17};
const unsigned PrimeSize = 37;

unsigned magnitude(int x) {
  return x < 0 ? 0u - static_cast<unsigned>(x) : static_cast<unsigned>(x);
}

// Collects output text and hands it to standard output in large blocks.
class BlockWriter {
 public:
  BlockWriter() : buffer(new char[Capacity]) {}
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;
  ~BlockWriter() {
    flush();
    delete[] buffer;
  }

  BlockWriter& text(const char* s) { return text(std::string_view(s)); }
  [[gnu::always_inline]] BlockWriter& text(std::string_view s) {
    if (s.size() > Capacity - used) {
      spill();
      if (s.size() > Capacity) {
        std::fwrite(s.data(), 1, s.size(), stdout);
        return *this;
      }
    }
    copy(buffer + used, s.data(), s.size());
    used += s.size();
    return *this;
  }
  BlockWriter& ch(char c) {
    if (used == Capacity) spill();
    buffer[used++] = c;
    return *this;
  }
  BlockWriter& sep() { return text(ZORV_SEPARATOR); }
  BlockWriter& num(long long v) {
    if (Capacity - used < MaxDigits) spill();
    used = static_cast<std::size_t>(std::to_chars(buffer + used, buffer + Capacity, v).ptr - buffer);
    return *this;
  }
  BlockWriter& line() { return ch('\n'); }
  // The sink of appendAtomText and appendTermText.
  void push_back(char c) { ch(c); }
  void append(const char* s, std::size_t n) { text(std::string_view(s, n)); }
  void appendNumber(int v) {
    if (Capacity - used < MaxDigits) spill();
    used = static_cast<std::size_t>(std::to_chars(buffer + used, buffer + Capacity, v).ptr - buffer);
  }

  void flush() {
    spill();
    std::fflush(stdout);
  }

 private:
  static constexpr std::size_t Capacity = 1 << 16;
  static constexpr std::size_t MaxDigits = 24;
  // Most texts are a few bytes (numbers, names, separators): those are copied by two
  // fixed-size moves that may overlap, not by a call.
  [[gnu::always_inline]] static void copy(char* to, const char* from, std::size_t n) {
    if (n >= 4 && n <= 16) {
      if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
      } else {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
      }
    } else if (n > 0 && n < 4) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    } else if (n > 16) {
      std::memcpy(to, from, n);
    }
  }
  void spill() {
    if (used != 0) std::fwrite(buffer, 1, used, stdout);
    used = 0;
  }
  char* buffer;
  std::size_t used = 0;
};

// The decimal text of a number that mostly goes up by one from one use to the next, as the
// ids of the names table and of the facts do: the text is kept and counted up in place.
class ASCENDING_NUMBER {
 public:
  std::string_view of(std::size_t v) {
    if (begin != End && v == value + 1)
      countUp();
    else
      write(v);
    value = v;
    return std::string_view(digits + begin, End - begin);
  }

 private:
  static constexpr std::size_t End = 24;
  // The text of v at the end of the buffer.
  void write(std::size_t v) {
    std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + End, v).ptr - digits);
    begin = End - length;
    std::memmove(digits + begin, digits, length);
  }
  // Counts up in the last eight places as one word, stored at once: a copy's wide loads of
  // these bytes then take them from that store, where bytes stored one by one would make
  // them wait. Carries past those places, or into a new leading digit, go digit by digit.
  void countUp() {
    std::uint64_t word;
    std::memcpy(&word, digits + End - 8, 8);
    // The last digit in the lowest byte; a byte that was '9' becomes 0 here.
    std::uint64_t places = __builtin_bswap64(word);
    std::uint64_t notNine = places ^ 0x3939393939393939ull;
    unsigned nines = notNine == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(notNine)) / 8;
    if (nines < End - begin && nines < 8) {
      std::uint64_t low = (std::uint64_t{1} << (8 * nines)) - 1;
      places = ((places & ~low) | (0x3030303030303030ull & low)) + (std::uint64_t{1} << (8 * nines));
      word = __builtin_bswap64(places);
      std::memcpy(digits + End - 8, &word, 8);
      return;
    }
    std::size_t i = End;
    while (i > begin && digits[i - 1] == '9') digits[--i] = '0';
    if (i == begin)
      digits[--begin] = '1';
    else
      ++digits[i - 1];
  }
  char digits[End] = {};
  std::size_t begin = End;
  std::size_t value = 0;
};

// The names table of a program without answer sets, or without anything but a query.
void writeFixedNamesTable(BlockWriter& out) {
  out.text("-1 Names Table\n-2\n0\t\t#false\n1\t\t#fakeAtom\n-4 2\n\n").text(ProgramLine).line();
}

// "2", "3" or "4", the count and the ids, each after a blank; nothing for no ids.
void writeIdLine(BlockWriter& out, const char* kind, const std::vector<unsigned>& ids) {
  if (ids.empty()) return;
  out.text(kind).ch(' ').num(static_cast<long long>(ids.size()));
  for (unsigned id : ids) out.ch(' ').num(id);
  out.line();
}

// A walk through a set that reaches some atoms ahead of the atom it yields, fetching their
// argument lists into the cache, and then, half way, when a list has arrived, the values of
// its integer arguments: the atoms of a large set lie far apart, and so do the integers.
// The atoms ahead are kept, so the set is stepped through once.
class FETCH_AHEAD {
 public:
  void start(const ATOMSET& set) {
    at = set.begin();
    end = set.end();
    fetched = taken = 0;
    for (unsigned i = 0; i < Distance && at != end; ++i) advance();
    // The walk reads the first atoms at once: values are fetched from half way on.
    valuesFetched = fetched < Distance / 2 ? fetched : Distance / 2;
  }
  // The next atom of the set, or null after the last.
  const ATOM* next() {
    if (taken == fetched) return nullptr;
    const ATOM* atom = recent[taken++ % Distance];
    if (at != end) advance();
    if (valuesFetched + Distance / 2 < fetched || (at == end && valuesFetched < fetched))
      fetchValues(*recent[valuesFetched++ % Distance]);
    return atom;
  }

 private:
  static constexpr unsigned Distance = 8;
  void advance() {
    const ATOM& coming = *at;
    __builtin_prefetch(coming.getParams());
    recent[fetched++ % Distance] = &coming;
    ++at;
  }
  static void fetchValues(const ATOM& atom) {
    if (const TERMS* args = atom.getParams())
      for (const TERM& arg : *args)
        if (arg.isInt()) TERM::Integers.prefetchItem(arg.getIndex());
  }
  ATOMSET::const_iterator at, end;
  // The atoms reached, fetched % Distance the next place; taken of them have been yielded,
  // and valuesFetched have had their values fetched.
  const ATOM* recent[Distance] = {};
  std::size_t fetched = 0;
  std::size_t taken = 0;
  std::size_t valuesFetched = 0;
};

bool hasAtoms(const VATOMSET& set) {
  for (const ATOMSET& s : set)
    if (!s.empty()) return true;
  return false;
}

}  // namespace

void AtomsSet::updateHash(unsigned x) {
  hashValue += x * Primes[elements.size() % PrimeSize];
}

void AtomsSet::add(int x) {
  unsigned m = magnitude(x);
  if (isMemberWithSignature(m)) {
    for (int e : elements)
      if (e == x) return;
  }
  elements.push_back(x);
  updateSignature(m);
  updateHash(m);
}

PrinterOutputBuilder::PrinterOutputBuilder() {
  headAtoms.reserve(5);
  bodyLiterals.reserve(5);
}

void PrinterOutputBuilder::startBuilding() {
  // A builder serves one grounding; everything of an earlier one is dropped.
  headAtoms.clear();
  bodyLiterals.clear();
  ruleLines.clear();
  singleLiteralRules.clear();
  ruleCount = 0;
  weakRecords.clear();
  weakLiterals.clear();
  aggregateRecords.clear();
  aggregateElements.clear();
  levelCosts.clear();
  levels.clear();
  names.clear();
  nameSlots.assign(1024, NameSlot{0, 0});
  slottedNames = 0;
  keyData.clear();
  keySlots.assign(1024, NameSlot{0, 0});
  keyCount = 0;
  propositionalIds.clear();
  factIds.clear();
  mustBeTrueIds.clear();
  mustBeFalseIds.clear();
  atomKinds.clear();
  aggregateAtomsExist = false;
  namesOutsideTable = false;
  printsAloneByPredicate.clear();
  predicateHasIds.clear();

  statementCount = 1;
  nextAtomId = 1;
  names.add(FalseName);
  std::fputs(HeaderLine, stdout);
  std::fputs("\n\n", stdout);
}

void PrinterOutputBuilder::rememberIdsIn(ATOM_STATUS* table) {
  idCache = table;
  // Names go by text again.
  if (!table && namesOutsideTable) slotAllNames();
}

void PrinterOutputBuilder::slotAllNames() {
  namesOutsideTable = false;
  std::fill(nameSlots.begin(), nameSlots.end(), NameSlot{0, 0});
  reserveSlots(nameSlots, names.count());
  slottedNames = 0;
  std::size_t mask = nameSlots.size() - 1;
  for (unsigned id = 1; id < names.count(); ++id) {
    std::string_view name = names.name(id);
    if (name.empty()) continue;
    std::uint32_t hash = hashText(name.data(), name.size());
    std::size_t i = hash & mask;
    while (nameSlots[i].id != 0) i = (i + 1) & mask;
    nameSlots[i] = NameSlot{hash, id};
    ++slottedNames;
  }
}

bool PrinterOutputBuilder::printsAlone(unsigned predicate) {
  if (predicate < printsAloneByPredicate.size()) return printsAloneByPredicate[predicate];
  const std::size_t count = ATOM::Predicates.size();
  // A predicate prints alone when no other one has its printed name and arity: the
  // predicates sorted by that key, each compared with its neighbours, with no copy of a name.
  auto nameOf = [](unsigned p) {
    std::string_view name(ATOM::Predicates.getName(p), ATOM::Predicates.getPrintLength(p));
    while (!name.empty() && name.front() == '#') name.remove_prefix(1);
    return name;
  };
  auto sameKey = [&](unsigned a, unsigned b) {
    return ATOM::Predicates.getArity(a) == ATOM::Predicates.getArity(b) && nameOf(a) == nameOf(b);
  };
  std::vector<unsigned> order(count);
  for (unsigned p = 0; p < count; ++p) order[p] = p;
  std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
    unsigned arityA = ATOM::Predicates.getArity(a), arityB = ATOM::Predicates.getArity(b);
    if (arityA != arityB) return arityA < arityB;
    return nameOf(a) < nameOf(b);
  });
  std::vector<bool> alone(count);
  for (std::size_t k = 0; k < count; ++k) {
    const unsigned p = order[k];
    alone[p] = !(k > 0 && sameKey(order[k - 1], p)) && !(k + 1 < count && sameKey(order[k + 1], p));
  }
  bool lost = false;
  for (unsigned p = 0; p < count && p < printsAloneByPredicate.size(); ++p)
    if (printsAloneByPredicate[p] && !alone[p]) lost = true;
  printsAloneByPredicate.swap(alone);
  if (lost && namesOutsideTable) slotAllNames();
  return predicate < count && printsAloneByPredicate[predicate];
}

bool PrinterOutputBuilder::allNamedLater(unsigned p, const ATOMSET& set, bool fresh,
                                         const std::vector<bool>& inBothParts) {
  if (!fresh || ATOM::Predicates.getArity(p) == 0 ||
      ATOM::Predicates.getType(p) == PREDICATE_NAMES::typeAggregate)
    return false;
  const TERMS* args = set.begin()->getParams();
  if (args == nullptr || args->empty() || !printsAlone(p)) return false;
  return !(p < predicateHasIds.size() && predicateHasIds[p]) &&
         !(p < inBothParts.size() && inBothParts[p]);
}

void PrinterOutputBuilder::growSlots(std::vector<NameSlot>& slots) {
  resizeSlots(slots, slots.empty() ? 1024 : 2 * slots.size());
}

void PrinterOutputBuilder::reserveSlots(std::vector<NameSlot>& slots, std::size_t count) {
  std::size_t size = slots.empty() ? 1024 : slots.size();
  while (4 * (count + 1) > 3 * size) size *= 2;
  if (size != slots.size()) resizeSlots(slots, size);
}

std::pair<bool, unsigned> PrinterOutputBuilder::internName(std::string_view name) {
  if (4 * (slottedNames + 1) > 3 * nameSlots.size()) growSlots(nameSlots);
  std::uint32_t hash = hashText(name.data(), name.size());
  std::size_t mask = nameSlots.size() - 1;
  std::size_t i = hash & mask;
  for (; nameSlots[i].id != 0; i = (i + 1) & mask) {
    const NameSlot& slot = nameSlots[i];
    if (slot.hash == hash && names.name(slot.id) == name) return {false, slot.id};
  }
  nameSlots[i] = NameSlot{hash, nextAtomId};
  ++slottedNames;
  names.add(name);
  return {true, nextAtomId++};
}

namespace {

// A number's text at the end of a sink: the output's block is written straight into, so
// that no copy reads the digits back at once.
void appendNumber(BlockWriter& out, int v) { out.appendNumber(v); }
void appendNumber(std::string& out, int v) {
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

}  // namespace

template <class SINK>
void PrinterOutputBuilder::appendTermText(SINK& out, const TERM& term) {
  // The text of the term's printed form.
  char digits[24];
  switch (term.getKind()) {
    case TERM::KIND::VARIABLE: {
      out.push_back(TERM::varPrefix);
      auto result = std::to_chars(digits, digits + sizeof digits, term.getIndex());
      out.append(digits, static_cast<std::size_t>(result.ptr - digits));
      return;
    }
    case TERM::KIND::STRING: {
      std::string_view text = TERM::Strings.getView(term.getIndex());
      out.append(text.data(), text.size());
      return;
    }
    case TERM::KIND::INTEGER: appendNumber(out, term.getInt()); return;
    case TERM::KIND::NULLCONST: out.append("NullConst", 9); return;
    case TERM::KIND::COMPLEX: break;
  }
  const COMPLEX_TERM& complex = term.getComplex();
  const std::vector<TERM>& args = complex.getArgs();
  char close = ']';
  if (complex.isFunction()) {
    const char* functor = complex.getFunctorName();
    out.append(functor, std::strlen(functor));
    out.push_back('(');
    close = ')';
  } else if (complex.hasTail() && !complex.isGround()) {
    out.push_back('[');
    appendTermText(out, args[0]);
    out.push_back('|');
    appendTermText(out, args[1]);
    out.push_back(']');
    return;
  } else {
    out.push_back('[');
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out.push_back(',');
    appendTermText(out, args[i]);
  }
  out.push_back(close);
}

template <class SINK>
void PrinterOutputBuilder::appendAtomText(SINK& out, const ATOM& atom) {
  if (atom.isCensored()) out.push_back('#');
  unsigned predicate = atom.getIndex();
  out.append(ATOM::Predicates.getName(predicate), ATOM::Predicates.getPrintLength(predicate));
  const TERMS* args = atom.getParams();
  if (args == nullptr || args->empty()) return;
  out.push_back('(');
  for (std::size_t i = 0; i < args->size(); ++i) {
    if (i) out.push_back(',');
    appendTermText(out, (*args)[i]);
  }
  out.push_back(')');
}

template void PrinterOutputBuilder::appendAtomText(std::string& out, const ATOM& atom);

bool PrinterOutputBuilder::textStartsHidden(const ATOM& atom) {
  if (atom.isCensored()) return true;
  unsigned predicate = atom.getIndex();
  return ATOM::Predicates.getPrintLength(predicate) > 0 &&
         ATOM::Predicates.getName(predicate)[0] == '#';
}

std::string PrinterOutputBuilder::getFullName(const ATOM& atom) {
  std::string name;
  if (!atom.isAggregate()) appendAtomText(name, atom);
  return name;
}

std::string PrinterOutputBuilder::getName(const ATOM& atom) {
  if (!atom.isAggregate()) return getFullName(atom);
  std::ostringstream out;
  out << '#' << atom;
  return out.str();
}

std::string PrinterOutputBuilder::getFullNameAggregate(unsigned id) {
  return "#aggregate_id_" + std::to_string(id);
}

unsigned PrinterOutputBuilder::atomId(const ATOM& atom) {
  if (atom.isAggregate()) return insertAtom(getName(atom)).second;
  const TERMS* args = atom.getParams();
  if (args == nullptr || args->empty()) {
    // Propositional atoms: one slot per predicate (0, the id of "#false", marks none yet).
    unsigned predicate = atom.getIndex();
    if (propositionalIds.size() <= predicate) propositionalIds.resize(predicate + 1, 0);
    unsigned& slot = propositionalIds[predicate];
    if (slot == 0) {
      slot = internAtomName(atom);
    }
    return slot;
  }
  return argumentAtomId(atom, *args);
}

unsigned PrinterOutputBuilder::argumentAtomId(const ATOM& atom, const TERMS& args) {
  if (idCache) {
    std::uint32_t* remembered = nullptr;
    idCache->entryFor(atom, remembered);
    if (remembered) {
      if (*remembered == 0) {
        unsigned predicate = atom.getIndex();
        *remembered = printsAlone(predicate) ? addAtomName(atom) : internAtomName(atom);
        if (predicateHasIds.size() <= predicate) predicateHasIds.resize(predicate + 1);
        predicateHasIds[predicate] = true;
      }
      return *remembered;
    }
  }
  std::uint32_t hash = static_cast<std::uint32_t>(ATOM_hasher()(atom));
  unsigned predicate = atom.getIndex();
  std::size_t arity = args.size();
  std::size_t mask = keySlots.size() - 1;
  std::size_t i = hash & mask;
  for (; keySlots[i].id != 0; i = (i + 1) & mask) {
    if (keySlots[i].hash != hash) continue;
    const std::uint32_t* key = keyData.data() + (keySlots[i].id - 1);
    if (key[0] != predicate || key[1] != arity) continue;
    const std::uint32_t* words = key + 3;
    std::size_t j = 0;
    for (; j < arity; ++j) {
      const TERM& t = args[j];
      unsigned kind = static_cast<unsigned>(t.getKind());
      if (words[2 * j] != kind) break;
      if (words[2 * j + 1] != t.getIndex() && t.getKind() != TERM::KIND::NULLCONST) break;
    }
    if (j == arity) return key[2];
  }
  unsigned id = internAtomName(atom);
  std::size_t offset = keyData.size();
  if (offset + 3 + 2 * arity >= UINT32_MAX) return id;

  keyData.push_back(predicate);
  keyData.push_back(static_cast<std::uint32_t>(arity));
  keyData.push_back(id);
  for (const TERM& t : args) {
    keyData.push_back(static_cast<std::uint32_t>(t.getKind()));
    keyData.push_back(t.getIndex());
  }
  keySlots[i] = NameSlot{hash, static_cast<std::uint32_t>(offset + 1)};
  if (2 * (++keyCount + 1) > keySlots.size()) growSlots(keySlots);
  return id;
}

void PrinterOutputBuilder::add2Head(unsigned, const ATOM& atom) {
  headAtoms.add(static_cast<int>(atomId(atom)));
}

void PrinterOutputBuilder::add2Body(unsigned, bool negative, const TLITERAL<ATOM>& literal) {
  if (literal.getType() == PREDICATE_NAMES::typeAggregate) {
    addAggregateLiteral(negative, literal);
    return;
  }
  int id = static_cast<int>(atomId(literal.getAtom()));
  bodyLiterals.add(negative ? -id : id);
}

void PrinterOutputBuilder::addRuleRecord(const int* heads, std::size_t headCount,
                                         const int* body, std::size_t bodyCount) {
  ++ruleCount;
  std::size_t literalCount = headCount + bodyCount;
  if (literalCount == 1) {
    singleLiteralRules.emplace_back(headCount ? -heads[0] : body[0], headCount != 0);
    return;
  }
  std::string& text = ruleLines.text();
  auto number = [&text](long long v) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, v);
    text.append(digits, result.ptr);
    text += ZORV_SEPARATOR;
  };
  text += '1';
  text += ZORV_SEPARATOR;
  number(static_cast<long long>(literalCount));
  number(static_cast<long long>(headCount));
  for (std::size_t i = headCount; i > 0; --i) number(-heads[i - 1]);
  for (std::size_t i = 0; i < bodyCount; ++i) number(body[i]);
  text += '\n';
  ruleLines.spill();
}

void PrinterOutputBuilder::stopRule(unsigned) {
  if (headAtoms.empty() && bodyLiterals.empty()) return;
  addRuleRecord(headAtoms.data(), headAtoms.size(), bodyLiterals.data(), bodyLiterals.size());
}

bool PrinterOutputBuilder::stopConstraint(unsigned) {
  if (bodyLiterals.empty()) {
    int violated = -static_cast<int>(insertAtom("#violated").second);
    addRuleRecord(nullptr, 0, &violated, 1);
    haveToExit = true;
    return false;
  }
  addRuleRecord(nullptr, 0, bodyLiterals.data(), bodyLiterals.size());
  return true;
}

void PrinterOutputBuilder::addLevelCost(int level, long long cost) {
  auto [it, inserted] = levelCosts.try_emplace(level, cost);
  if (inserted)
    levels.push_back(level);
  else
    it->second += cost;
}

void PrinterOutputBuilder::stopWeakConstraint(unsigned, const TERM& weight, const TERM& level) {
  if (!weight.isInt() || !level.isInt())
    InternalError("weak constraint without integer weight or level");
  int w = weight.getInt();
  int l = level.getInt();
  int d = w / 1000;
  if (w != 0 && !bodyLiterals.empty()) {
    weakRecords.push_back(ZorvWeakConstraint{weakLiterals.size(),
                                             static_cast<unsigned>(bodyLiterals.size()), d, l});
    weakLiterals.insert(weakLiterals.end(), bodyLiterals.begin(), bodyLiterals.end());
    return;
  }
  addLevelCost(l, d);
}

void PrinterOutputBuilder::notifyLevelForWeakConstraint(int level) { addLevelCost(level, 0); }

void PrinterOutputBuilder::stopBuilding(bool) {
  BlockWriter out;

  if (haveToExit) {
    writeFixedNamesTable(out);
    out.text("3 1 1\n");
    if (hasQuery) out.text("-6").sep().text("1").line();
  } else if (hasQuery && ruleCount == 0 && weakRecords.empty() &&
             aggregateRecords.empty() && levels.empty() && !hasAtoms(EDB) &&
             !hasAtoms(I.positive)) {
    // A query over nothing at all: a single fake fact keeps the program non-empty.
    writeFixedNamesTable(out);
    out.text("2 1 1\n").text("-6").sep().text("1").line();
  } else {
    // Facts: all of EDB, then the true atoms of I.
    // Facts go by their names alone: most are new, and they are looked up no more. With the
    // grounder's status entries at hand, a fact that has no id yet takes the next one there
    // and an empty name: its text is written straight into the names table below, from the
    // atom, and never stored.
    std::size_t factCount = 0;
    for (const ATOMSET& set : EDB) factCount += set.size();
    for (const ATOMSET& set : I.positive) factCount += set.size();
    // The weak constraints' fake atom is looked up by its name after the facts.
    const bool nothingNamedBefore = nextAtomId == 1 && levels.empty();
    if (!idCache && !nothingNamedBefore) reserveSlots(nameSlots, slottedNames + factCount);
    // Per fact in the order of enumeration, whether it is named later; per id, whether the
    // id is such a fact's. The ids of facts named later are not listed in factIds: they
    // ascend with the facts, so the fact line takes them from isNamedLater. A fact of a
    // predicate none of whose atoms has an id yet, and whose atoms are facts of one part
    // only, is new and needs no look-up.
    std::vector<bool> factNamedLater;
    factNamedLater.reserve(factCount);
    std::vector<bool> isNamedLater(nextAtomId + factCount + 1);
    std::size_t namedLaterCount = 0;
    // Per predicate, whether it has facts in both parts (sets are by predicate index).
    std::vector<bool> inBothParts;
    {
      std::vector<bool> inEdb;
      for (const ATOMSET& set : EDB) inEdb.push_back(!set.empty());
      std::size_t p = 0;
      for (const ATOMSET& set : I.positive) {
        inBothParts.push_back(!set.empty() && p < inEdb.size() && inEdb[p]);
        ++p;
      }
    }
    auto addFact = [&, this](const ATOM& atom) {
      const TERMS* args = atom.getParams();
      const unsigned predicate = atom.getIndex();
      // The next id, for a fact named later.
      auto nameLater = [&]() {
        isNamedLater[nextAtomId] = true;
        names.add({});
        ++namedLaterCount;
        return nextAtomId++;
      };
      const bool byEntry = idCache && printsAlone(predicate);
      bool later = false;
      // With no names at all before the facts, a fact of a predicate that prints alone and
      // has facts in one part only is new as well: its set holds each atom once.
      const bool firstNames = !idCache && nothingNamedBefore && printsAlone(predicate);
      std::uint32_t* remembered = nullptr;
      if (args == nullptr || args->empty()) {
        factIds.push_back(atomId(atom));
      } else if ((byEntry || firstNames) &&
                 !(predicate < predicateHasIds.size() && predicateHasIds[predicate]) &&
                 !(predicate < inBothParts.size() && inBothParts[predicate])) {
        nameLater();
        later = true;
      } else if (byEntry && (idCache->entryFor(atom, remembered), remembered)) {
        if (*remembered == 0) {
          *remembered = nameLater();
          later = true;
        } else {
          factIds.push_back(*remembered);
        }
      } else {
        factIds.push_back(internAtomName(atom));
      }
      factNamedLater.push_back(later);
    };
    // A set whose facts are all new and named later takes their ids in one go, without a
    // walk through its atoms; the other sets go fact by fact.
    auto addFacts = [&](const VATOMSET& part) {
      FETCH_AHEAD ahead;
      unsigned predicate = 0;
      for (const ATOMSET& set : part) {
        const unsigned p = predicate++;
        if (set.empty()) continue;
        if (allNamedLater(p, set, idCache != nullptr || nothingNamedBefore, inBothParts)) {
          const std::size_t k = set.size();
          for (std::size_t i = 0; i < k; ++i) isNamedLater[nextAtomId + i] = true;
          names.addEmpty(k);
          nextAtomId += static_cast<unsigned>(k);
          namedLaterCount += k;
          factNamedLater.insert(factNamedLater.end(), k, true);
          continue;
        }
        ahead.start(set);
        while (const ATOM* atom = ahead.next()) addFact(*atom);
      }
    };
    addFacts(EDB);
    addFacts(I.positive);
    // Every atom has its id now: the grounder's status entries are not read again.
    if (idCache) idCache->clear();

    // The facts named later, walked again in the same order; ids ascend with them.
    const VATOMSET* parts[2] = {&EDB, &I.positive};
    std::size_t part = 0;
    auto set = EDB.begin();
    FETCH_AHEAD ahead;
    bool inSet = false;
    std::size_t position = 0;
    auto nextNamedLater = [&]() -> const ATOM& {
      for (;;) {
        if (!inSet) {
          while (set == parts[part]->end()) {
            if (part == 1) InternalError("a fact of the names table is missing");
            set = parts[++part]->begin();
          }
          ahead.start(*set);
          inSet = true;
        }
        const ATOM* current = ahead.next();
        if (current == nullptr) {
          ++set;
          inSet = false;
          continue;
        }
        if (factNamedLater[position++]) return *current;
      }
    };
    // The fact of id when it is named later, else null (its name is stored).
    auto factNamedLaterAs = [&](std::size_t id) -> const ATOM* {
      if (id >= isNamedLater.size() || !isNamedLater[id]) return nullptr;
      return &nextNamedLater();
    };
    // The name of id: its stored text, or the text of the next fact named later.
    std::string factName;
    auto nameOf = [&](std::size_t id) -> std::string_view {
      const ATOM* fact = factNamedLaterAs(id);
      if (fact == nullptr) return names.name(static_cast<unsigned>(id));
      factName.clear();
      appendAtomText(factName, *fact);
      return factName;
    };
    unsigned fake = 0;
    if (!levels.empty()) {
      fake = insertAtom(FakeWeakAtom).second;
      factIds.push_back(fake);
    }

    // Names table.
    out.text("-1 Names Table").line();
    std::size_t n = nameCount();
    ASCENDING_NUMBER ids;
    if (!aggregateAtomsExist) {
      out.text("-2\n0\t\t#false\n");
      for (std::size_t id = 1; id < n; ++id) {
        // A fact's text goes straight into the output.
        if (const ATOM* fact = factNamedLaterAs(id)) {
          if (textStartsHidden(*fact)) continue;
          out.text(ids.of(id)).text("\t\t");
          appendAtomText(out, *fact);
          out.line();
          continue;
        }
        std::string_view name = names.name(static_cast<unsigned>(id));
        if (!name.empty() && name[0] == '#') continue;
        out.text(ids.of(id)).text("\t\t").text(name).line();
      }
    } else {
      out.text("-5\n0 0\t\t#false\n");
      for (std::size_t id = 1; id < n; ++id) {
        std::string_view name = nameOf(id);
        unsigned char flags = id < atomKinds.size() ? atomKinds[id] : 0;
        int kind = (flags & 1) ? 1 : ((flags & 2) ? 2 : 0);
        bool hidden = !name.empty() && name[0] == '#';
        if (hidden && kind == 0) continue;
        out.num(static_cast<long long>(id)).ch(' ').num(kind).text("\t\t");
        if (hidden)
          out.text("#h").line();
        else
          out.text(name).line();
      }
    }
    out.text("-4 ").num(static_cast<long long>(n)).line();
    out.line().text(ProgramLine).line();

    // Rules and constraints; one-literal records become facts and must-be lines.
    ruleLines.drain([&out](std::string_view text) { out.text(text); });
    for (auto [v, fromHead] : singleLiteralRules) {
      if (fromHead)
        factIds.push_back(magnitude(v));
      else if (v < 0)
        mustBeTrueIds.push_back(magnitude(v));
      else
        mustBeFalseIds.push_back(static_cast<unsigned>(v));
    }

    // Weak constraints, then one line per level for its constant cost.
    std::unordered_set<int> levelsWritten;
    for (const ZorvWeakConstraint& weak : weakRecords) {
      out.text("15").sep().num(weak.weight).sep().num(weak.level).sep().num(weak.literalCount).sep();
      const int* lits = weakLiterals.data() + weak.begin;
      for (unsigned i = 0; i < weak.literalCount; ++i) out.num(lits[i]).sep();
      out.line();
      levelsWritten.insert(weak.level);
    }
    for (int level : levels) {
      auto it = levelCosts.find(level);
      long long cost = it == levelCosts.end() ? 0 : it->second;
      if (cost == 0 && levelsWritten.count(level)) continue;
      out.text("15").sep().num(cost).sep().num(level).sep().text("1").sep().num(fake).sep().line();
    }

    // Count and sum aggregate atoms.
    for (const ZorvAggregate& aggregate : aggregateRecords) {
      out.text(aggregate.kind == 2 ? "10" : "11").sep().num(aggregate.id).sep();
      out.num(aggregate.lower).sep().num(aggregate.upper).sep().num(aggregate.n);
      const std::pair<int, int>* elements = aggregateElements.data() + aggregate.begin;
      for (unsigned i = 0; i < aggregate.n; ++i) {
        out.sep().num(elements[i].first);
        if (aggregate.kind != 2) out.sep().num(elements[i].second);
      }
      out.line();
    }

    // Facts in the order of enumeration, then the other fact ids.
    if (namedLaterCount + factIds.size() != 0) {
      out.text("2").ch(' ').num(static_cast<long long>(namedLaterCount + factIds.size()));
      std::size_t listed = 0;
      std::size_t id = 0;
      for (bool later : factNamedLater) {
        if (later) {
          while (!isNamedLater[++id]) {
          }
          out.ch(' ').text(ids.of(id));
        } else {
          out.ch(' ').num(factIds[listed++]);
        }
      }
      for (; listed < factIds.size(); ++listed) out.ch(' ').num(factIds[listed]);
      out.line();
    }
    writeIdLine(out, "3", mustBeTrueIds);
    writeIdLine(out, "4", mustBeFalseIds);
    if (hasQuery) out.text("-6").sep().text("1").line();
  }

  ruleLines.clear();
  singleLiteralRules.clear();
  ruleCount = 0;
  weakRecords.clear();
  weakLiterals.clear();
  aggregateRecords.clear();
  aggregateElements.clear();
  out.flush();
}
