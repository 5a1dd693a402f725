// Programs: the rules of one dependency-graph component, exit rules first, then the
// recursive ones; the rules are not owned.
#pragma once

#include <cstddef>
#include <vector>

// Either built rule by rule (addExit, addRecursive), holding its own array of pointers, or
// a view of a rule-pointer array held elsewhere (the dependency graph keeps the programs
// of all its components in one array), which must outlive the view.
template <class R>
class TPROGRAM {
 public:
  using const_iterator = const R* const*;

  TPROGRAM() = default;
  // The view of count rules from first on, of which the first exits are exit rules.
  TPROGRAM(const R* const* first, std::size_t count, std::size_t exits)
      : view(first), viewSize(count), split(exits) {}

  // An exit rule goes after the exit rules, before the recursive ones.
  void addExit(const R* rule) {
    own();
    rules.insert(rules.begin() + static_cast<std::ptrdiff_t>(split), rule);
    ++split;
  }
  void addRecursive(const R* rule) {
    own();
    rules.push_back(rule);
  }

  std::size_t size() const { return view ? viewSize : rules.size(); }
  bool empty() const { return size() == 0; }
  std::size_t exitCount() const { return split; }
  std::size_t recursiveCount() const { return size() - split; }

  const_iterator begin() const { return view ? view : rules.data(); }
  const_iterator end() const { return begin() + size(); }
  const_iterator exitBegin() const { return begin(); }
  const_iterator exitEnd() const { return begin() + split; }
  const_iterator recursiveBegin() const { return exitEnd(); }
  const_iterator recursiveEnd() const { return end(); }

 private:
  // A view that gets a rule added becomes a program of its own.
  void own() {
    if (!view) return;
    rules.assign(view, view + viewSize);
    view = nullptr;
    viewSize = 0;
  }

  std::vector<const R*> rules;
  const R* const* view = nullptr;
  std::size_t viewSize = 0;
  std::size_t split = 0;
};
