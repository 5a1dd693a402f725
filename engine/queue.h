// QUEUE: the first-in first-out sequence of (truth value, ground atom) events that
// propagation drains.
#pragma once

#include <deque>
#include <utility>

#include "model/gatom.h"
#include "model/ginterpret.h"

class QUEUE {
 public:
  using EVENT = std::pair<TruthValue, GATOM>;

  void push(TruthValue value, const GATOM& atom) { events.emplace_back(value, atom); }
  bool empty() const { return events.empty(); }
  void clear() { events.clear(); }
  std::size_t size() const { return events.size(); }
  const EVENT& front() const { return events.front(); }
  void pop() { events.pop_front(); }

 private:
  std::deque<EVENT> events;
};
