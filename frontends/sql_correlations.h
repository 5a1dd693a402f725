// The correlations of the current SELECT block (the FROM items, each naming a
// relation), their registration and the correlation an unqualified attribute belongs to.
#pragma once

#include <map>
#include <ostream>
#include <string>

#include "model/atom.h"
#include "model/conjunction.h"
#include "model/literal.h"

// correlation -> relation, in correlation-name order.
class Correlations {
 public:
  bool contains(const std::string& correlation) const { return map.count(correlation) != 0; }
  // The relation of a registered correlation.
  const std::string& relationOf(const std::string& correlation) const {
    return map.at(correlation);
  }
  void add(const std::string& correlation, const std::string& relation) {
    map.emplace(correlation, relation);
  }
  void clear() { map.clear(); }
  std::map<std::string, std::string>::const_iterator begin() const { return map.begin(); }
  std::map<std::string, std::string>::const_iterator end() const { return map.end(); }

  // Adds the correlation's atom to body: the relation over its declared columns, each the
  // column's binding or a fresh variable.
  void integrate_correlation(const std::string& correlation,
                             TCONJUNCTION<TLITERAL<ATOM> >& body) const;
  // Four blanks and the relation, then its columns' bindings in parentheses when it has
  // declared columns.
  void print_correlation(std::ostream& out, const std::string& correlation) const;

 private:
  std::map<std::string, std::string> map;
};

extern Correlations correlations;
// relation -> correlation; among equal keys in registration order.
extern std::multimap<std::string, std::string> correlations_reverse;

// Registers a FROM item; a correlation registered twice ends the process (status 8).
void newcorrelation(const std::string& correlation, const std::string& relation);
// The one correlation of the current FROM items whose relation declares the attribute; no
// such relation, or several candidates, end the process (statuses 1 and 2).
std::string infer_correlation_from_attribute(const std::string& attribute);
