// NoDupComponentQueue: the components of the ground dependency graph waiting for the
// greatest-unfounded-set computation, each at most once.
#pragma once

#include <deque>
#include <memory>

class NoDupComponentQueue {
 public:
  // Makes the membership marks for count components, all clear.
  void allocate(unsigned count) {
    inQueue = std::make_unique<bool[]>(count);
    components = count;
  }
  bool isAllocated() const { return inQueue != nullptr; }

  // Appends c unless it is waiting already.
  void push(unsigned c) {
    if (inQueue[c]) return;
    inQueue[c] = true;
    queue.push_back(c);
  }
  bool empty() const { return queue.empty(); }
  unsigned front() const { return queue.front(); }
  // Removes the front component and clears its mark.
  void pop() {
    inQueue[queue.front()] = false;
    queue.pop_front();
  }
  bool contains(unsigned c) const { return inQueue && inQueue[c]; }
  // Clears every mark and drops every entry.
  void clear() {
    for (unsigned c : queue) inQueue[c] = false;
    queue.clear();
  }
  std::size_t size() const { return queue.size(); }

 private:
  std::deque<unsigned> queue;
  std::unique_ptr<bool[]> inQueue;
  unsigned components = 0;
};
