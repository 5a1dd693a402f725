// The correlations of the current SELECT block (the FROM items, each naming a
// relation), their registration and the correlation an unqualified attribute belongs to.
#include "frontends/sql_correlations.h"

#include <iostream>
#include <vector>

#include "driver/parse_state.h"
#include "frontends/sql_errors.h"
#include "frontends/sql_state.h"

// Keeps the FROM items in two maps, one by correlation and one by relation, and uses the second to
// resolve an attribute written without a qualifier. newcorrelation fills both.
// infer_correlation_from_attribute goes from the attribute to the relations declaring it and on to
// their correlations, so the FROM items have to be registered before it is called. Errors print
// their explanation first and then end the process through sqlExit.
Correlations correlations;
std::multimap<std::string, std::string> correlations_reverse;

namespace {

// As wide as "Error: ", so continuation lines start under the message text; names go two blanks
// further in.
constexpr const char* Indent = "       ";
constexpr const char* NameIndent = "         ";

// An empty result means that no current FROM item names the relation.
std::vector<std::string> correlationsOf(const std::string& relation) {
  std::vector<std::string> result;
  auto [from, to] = correlations_reverse.equal_range(relation);
  for (auto it = from; it != to; ++it) result.push_back(it->second);
  return result;
}

void printNames(const std::vector<std::string>& names, std::size_t count) {
  for (std::size_t i = 0; i < count && i < names.size(); ++i)
    std::cerr << NameIndent << names[i] << "\n";
}

void printCandidate(const std::string& relation, const std::vector<std::string>& names,
                    std::size_t count) {
  std::cerr << Indent << "Relation:\n" << NameIndent << relation << "\n";
  std::cerr << Indent << "Correlation(s):\n";
  printNames(names, count);
}

}  // namespace

void newcorrelation(const std::string& correlation, const std::string& relation) {
  // Tested before both inserts: add would ignore a second entry, but the multimap would accept it
  // and the two maps would disagree.
  if (correlations.contains(correlation)) {
    const std::string& earlier = correlations.relationOf(correlation);
    std::cerr << "At Selectlist on line " << parser_line << ":\n"
              << "Error: Correlation " << correlation << " already exists.\n";
    // The hints cover, in order, FROM r, r; FROM s r, r; and FROM r, s r. For FROM s r, t r
    // neither item is unaliased, so no hint is printed.
    if (correlation == relation && earlier == correlation)
      std::cerr << Indent << "You probably have the same relation twice in your selectlist,\n"
                << Indent << "without defining aliases\n";
    else if (correlation == relation)
      std::cerr << Indent << "You've used this unaliased relation as a correlation before.\n";
    else if (earlier == correlation)
      std::cerr << Indent << "You've used this correlation as an unaliased relation before.\n";
    sqlExit(8);
  }
  correlations.add(correlation, relation);
  correlations_reverse.emplace(relation, correlation);
}

std::string infer_correlation_from_attribute(const std::string& attribute) {
  auto [from, to] = attribute_affiliations.equal_range(attribute);
  if (from == to) {
    std::cerr << "Error: reference to undefined attribute '" << attribute << "'\n";
    sqlExit(1);
  }
  // The relations of the current FROM items that declare the attribute, in declaration order.
  std::vector<std::pair<std::string, std::vector<std::string> > > active;
  for (auto it = from; it != to; ++it) {
    std::vector<std::string> names = correlationsOf(it->second);
    if (!names.empty()) active.emplace_back(it->second, std::move(names));
  }
  if (active.empty()) {
    sqlAtLine();
    std::cerr << "Error: Attribute '" << attribute << "' doesn't occur in any active relation\n";
    sqlExit(2);
  }

  int status = 0;
  // sqlExit does not return, so active has a first element here.
  const auto& [relation, names] = active.front();
  if (names.size() > 1) {
    SQLParseError();
    std::cerr << "Error: Attribute '" << attribute << "' is ambiguous.\n"
              << Indent << "There are several Correlation names for a matching relation\n"
              << Indent << "You'll have to qualify the attribute.\n"
              << Indent << "Relation:\n"
              << NameIndent << relation << "\n"
              << Indent << "Correlations:\n";
    printNames(names, names.size());
    // The exit waits so that candidates in other relations are reported too. Status 1 then stays;
    // 2 is for several relations of which the first has a single correlation.
    status = 1;
  }
  if (active.size() > 1) {
    if (status == 1) {
      std::cerr << Indent << "There are even other relations having the same attribute:\n";
    } else {
      SQLParseError();
      std::cerr << "Error: Attribute '" << attribute << "' is ambiguous.\n"
                << Indent << "You'd better qualifiy it.\n"
                << Indent << "Candidate relations/correlations are:\n";
      status = 2;
    }
    printCandidate(relation, names, 1);
    for (std::size_t i = 1; i < active.size(); ++i)
      printCandidate(active[i].first, active[i].second, active[i].second.size());
  }
  if (status != 0) sqlExit(status);
  // Reached only with one active relation under one correlation, so the front name is the sole
  // candidate.
  return names.front();
}
