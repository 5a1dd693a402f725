// Built-in predicates: the root of the class tree and the registry from predicate index to
// built-in object. The concrete built-ins come later.
#pragma once

#include <unordered_map>

class BUILTIN_TYPE {
 public:
  virtual ~BUILTIN_TYPE() = default;
  // The built-in's identifier.
  virtual int getId() const = 0;
  // How many leading arguments must be bound; the rest are output positions (a negative n:
  // the last -n positions are outputs).
  virtual int getNeedToBeBound() const = 0;
  // Whether evaluation gives at most one binding.
  virtual bool isFunctional() const = 0;

  // Predicate index to its built-in object; the map owns the objects.
  static std::unordered_map<unsigned, BUILTIN_TYPE*> index_builtin_map;
};
