// Programs: the rules of one dependency-graph component, exit rules first, then the
// recursive ones; the rules are not owned.
#pragma once

#include <cstddef>
#include <vector>

template <class R>
class TPROGRAM {
 public:
  using const_iterator = typename std::vector<const R*>::const_iterator;

  // An exit rule goes after the exit rules, before the recursive ones.
  void addExit(const R* rule) {
    rules.insert(rules.begin() + split, rule);
    ++split;
  }
  void addRecursive(const R* rule) { rules.push_back(rule); }

  std::size_t size() const { return rules.size(); }
  bool empty() const { return rules.empty(); }
  std::size_t exitCount() const { return split; }
  std::size_t recursiveCount() const { return rules.size() - split; }

  const_iterator begin() const { return rules.cbegin(); }
  const_iterator end() const { return rules.cend(); }
  const_iterator exitBegin() const { return rules.cbegin(); }
  const_iterator exitEnd() const { return rules.cbegin() + split; }
  const_iterator recursiveBegin() const { return exitEnd(); }
  const_iterator recursiveEnd() const { return rules.cend(); }

 private:
  std::vector<const R*> rules;
  std::size_t split = 0;
};
