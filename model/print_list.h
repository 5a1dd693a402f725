// The listing writers: the elements of a range or of a vector in their printed forms, the
// separator between elements only; no line end.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

template <class It>
std::ostream& print_list(std::ostream& out, It first, It last, std::string_view separator) {
  for (It it = first; it != last; ++it) {
    if (it != first) out << separator;
    out << *it;
  }
  return out;
}

template <class T>
std::ostream& print_list(std::ostream& out, const std::vector<T>& items,
                         std::string_view separator) {
  return print_list(out, items.begin(), items.end(), separator);
}
