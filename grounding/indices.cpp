// Argument indices: the flat key multimap, the three index kinds, and the choice, creation
// and filling of indices for a body search.
#include "grounding/indices.h"

INDEX_MULTIMAP::RANGE INDEX_MULTIMAP::equal_range(const TERM&) const { return RANGE(); }
void INDEX_MULTIMAP::insert(const TERM&, const ATOMSET::FIND_RESULT&) {}
bool INDEX_MULTIMAP::erase(const TERM&, const ATOM&) { return false; }
void INDEX_MULTIMAP::clear() {}
std::size_t INDEX_MULTIMAP::probe(const TERM&) const { return 0; }
void INDEX_MULTIMAP::grow() {}

void INDICES::clearMultiMapElements() {}
void INDICES::erase(unsigned, const TERM&, const ATOM&) {}
void INDICES::print(std::ostream&) const {}

INDEX_TYPE::INDEX_TYPE(unsigned p) : predicate(p), arity(0), firstPart(0) {}
void INDEX_TYPE::clearMultiMapElements() {}
void INDEX_TYPE::clear() {}
void INDEX_TYPE::print(std::ostream&) const {}
void INDEX_TYPE::insertIntoIndexedArguments(const ATOMSET::FIND_RESULT&, PART_OF_INTERPRET) {}
void INDEX_TYPE::eraseFromIndexedArguments(const ATOM&, PART_OF_INTERPRET) {}
void INDEX_TYPE::printName(std::ostream&) const {}

INDEX_MULTIMAP::RANGE INDEX_ON_EDB::findInstancesWithKEY(const TERM&, unsigned,
                                                         PART_OF_INTERPRET) const {
  return INDEX_MULTIMAP::RANGE();
}
void INDEX_ON_EDB::insert(unsigned, const TERM&, const ATOMSET::FIND_RESULT&, PART_OF_INTERPRET) {}
void INDEX_ON_EDB::erase(unsigned, const TERM&, const ATOM&, PART_OF_INTERPRET) {}
void INDEX_ON_EDB::print(std::ostream&) const {}

INDEX_ON_I::INDEX_ON_I(unsigned p) : INDEX_TYPE(p), undefinedPartI(0) {}
INDEX_MULTIMAP::RANGE INDEX_ON_I::findInstancesWithKEY(const TERM&, unsigned,
                                                       PART_OF_INTERPRET) const {
  return INDEX_MULTIMAP::RANGE();
}
void INDEX_ON_I::insert(unsigned, const TERM&, const ATOMSET::FIND_RESULT&, PART_OF_INTERPRET) {}
void INDEX_ON_I::erase(unsigned, const TERM&, const ATOM&, PART_OF_INTERPRET) {}
void INDEX_ON_I::clearMultiMapElements() {}
void INDEX_ON_I::clear() {}
void INDEX_ON_I::print(std::ostream&) const {}

INDEX_ON_I_DELTANF::INDEX_ON_I_DELTANF(unsigned p)
    : INDEX_ON_I(p), truePartDelta(0), undefinedPartDelta(0) {}
INDEX_MULTIMAP::RANGE INDEX_ON_I_DELTANF::findInstancesWithKEY(const TERM&, unsigned,
                                                               PART_OF_INTERPRET) const {
  return INDEX_MULTIMAP::RANGE();
}
void INDEX_ON_I_DELTANF::insert(unsigned, const TERM&, const ATOMSET::FIND_RESULT&,
                                PART_OF_INTERPRET) {}
void INDEX_ON_I_DELTANF::erase(unsigned, const TERM&, const ATOM&, PART_OF_INTERPRET) {}
void INDEX_ON_I_DELTANF::clearMultiMapElements() {}
void INDEX_ON_I_DELTANF::clear() {}
void INDEX_ON_I_DELTANF::print(std::ostream&) const {}
void INDEX_ON_I_DELTANF::clearDeltaParts() {}

int chooseParameter(const ATOM&, int, const int*, bool, const INTERPRET*) { return -1; }
void createIndexFor(INDEX_TABLE&, const ATOM&, unsigned, bool, const INTERPRET*) {}
void computeIndices(INDEX_TABLE&, const OrderedBody&, const bool*, const INTERPRET*) {}
void fillIndex(INDEX_TYPE&, unsigned, ATOMSET::FIND_RESULT, PART_OF_INTERPRET) {}
void clearDeltaIndices(INDEX_TABLE&) {}
void deleteIndices(INDEX_TABLE&) {}
