// Programs: the rules of one dependency-graph component, exit rules first, then the
// recursive ones; the rules are not owned.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

// Either built rule by rule (addExit, addRecursive), holding its own array of pointers, or
// a view of rules held elsewhere: positions (held elsewhere too) into a rule array (the
// dependency graph keeps the programs of all its components in one position array). Both
// must outlive the view.
template <class R>
class TPROGRAM {
 public:
  // Reads as a sequence of rule pointers in either form.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = const R*;
    using difference_type = std::ptrdiff_t;
    using pointer = const R* const*;
    using reference = const R*;

    const_iterator() = default;
    const R* operator*() const { return position ? base + *position : *rule; }
    const_iterator& operator++() {
      if (position)
        ++position;
      else
        ++rule;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    const_iterator operator+(std::size_t n) const {
      const_iterator moved = *this;
      if (position)
        moved.position += n;
      else
        moved.rule += n;
      return moved;
    }
    bool operator==(const const_iterator& other) const {
      return rule == other.rule && position == other.position;
    }
    bool operator!=(const const_iterator& other) const { return !(*this == other); }

   private:
    friend class TPROGRAM;
    const_iterator(const R* const* r) : rule(r) {}
    const_iterator(const R* b, const unsigned* p) : base(b), position(p) {}

    const R* const* rule = nullptr;
    const R* base = nullptr;
    const unsigned* position = nullptr;
  };

  TPROGRAM() = default;
  // The view of the count rules base[first[0]], base[first[1]], ..., of which the first
  // exits are exit rules.
  TPROGRAM(const R* base, const unsigned* first, std::size_t count, std::size_t exits)
      : viewBase(base), view(first), viewSize(count), split(exits) {}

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

  const_iterator begin() const {
    return view ? const_iterator(viewBase, view) : const_iterator(rules.data());
  }
  const_iterator end() const { return begin() + size(); }
  const_iterator exitBegin() const { return begin(); }
  const_iterator exitEnd() const { return begin() + split; }
  const_iterator recursiveBegin() const { return exitEnd(); }
  const_iterator recursiveEnd() const { return end(); }

 private:
  // A view that gets a rule added becomes a program of its own.
  void own() {
    if (!view) return;
    rules.clear();
    for (std::size_t k = 0; k < viewSize; ++k) rules.push_back(viewBase + view[k]);
    view = nullptr;
    viewBase = nullptr;
    viewSize = 0;
  }

  std::vector<const R*> rules;
  const R* viewBase = nullptr;
  const unsigned* view = nullptr;
  std::size_t viewSize = 0;
  std::size_t split = 0;
};
