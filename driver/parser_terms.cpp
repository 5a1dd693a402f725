// The terms, guards and range facts the grammar builds and the checks it calls.
#include "driver/parser_terms.h"

LOCAL_VARIABLES LocalVariables;
std::unordered_map<NAMES_ITEM, TERM, NAMES_ITEM_hasher> NamedConstants;

TERM* newTERM(const char*) { return new TERM(); }
std::vector<TERM>* newTERMS(const TERM*, const TERM*, const TERM*, const TERM*) {
  return new std::vector<TERM>();
}
TERM* newFTERM(const char*, const std::vector<TERM>&, bool) { return new TERM(); }
TERM* newLTERM(const std::vector<TERM>&, bool, bool) { return new TERM(); }
std::pair<TERM, bool>* standardizeGuard(const TERM*, bool, bool) {
  return new std::pair<TERM, bool>(TERM(), true);
}
std::vector<TRULE<ATOM, TLITERAL<ATOM> > >* handleRangeFact(bool, const char*, const TERM&,
                                                            const TERM&) {
  return new std::vector<TRULE<ATOM, TLITERAL<ATOM> > >();
}
void checkConstantName(const char*) {}
void printRedefinitionError(const char*) {}
std::vector<unsigned>* newOIDindex(std::vector<unsigned>* parents, const char*) { return parents; }
void checkTypeOfOutputArg(const TERM&, const char*) {}
void identToToken(const TERM&, std::string&, LOCAL_VARIABLES&) {}
