// QUEUE: the first-in first-out sequence of (truth value, ground atom) events that
// propagation drains.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "model/gatom.h"
#include "model/ginterpret.h"

// The events live in one vector read from a front position: taking an event off moves the
// position only, and the storage is reused once the queue runs empty (or its consumed
// front outgrows what is left), so a queue that has grown allocates nothing more.
class QUEUE {
 public:
  using EVENT = std::pair<TruthValue, GATOM>;

  void push(TruthValue value, const GATOM& atom) { events.emplace_back(value, atom); }
  bool empty() const { return head == events.size(); }
  void clear() {
    events.clear();
    head = 0;
  }
  std::size_t size() const { return events.size() - head; }
  const EVENT& front() const { return events[head]; }
  void pop() {
    if (++head == events.size()) {
      clear();
    } else if (head >= COMPACT_AT && head >= events.size() - head) {
      events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(head));
      head = 0;
    }
  }

 private:
  static constexpr std::size_t COMPACT_AT = 1024;
  std::vector<EVENT> events;
  std::size_t head = 0;
};
