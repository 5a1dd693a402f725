// The coverage counters of the targets that run each input in a child process: where the
// fuzzer registered them, and a shared copy the child hands them back through.
#pragma once

#include <cstddef>
#include <cstdint>

// The fuzzer's registration of the coverage counters; wrapped (-Wl,--wrap) to learn where
// they are.
extern "C" void __real___sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

namespace fuzz {

inline std::uint8_t* Counters = nullptr;
inline std::uint8_t* SharedCounters = nullptr;
inline std::size_t CounterBytes = 0;

}  // namespace fuzz

// Every instrumented object of the target is linked into one executable, so there is one
// block of counters.
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(std::uint8_t* start,
                                                          std::uint8_t* stop) {
  if (fuzz::Counters == nullptr && start < stop) {
    fuzz::Counters = start;
    fuzz::CounterBytes = static_cast<std::size_t>(stop - start);
  }
  __real___sanitizer_cov_8bit_counters_init(start, stop);
}
