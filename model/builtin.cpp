// Built-in predicates: the registry of built-in objects by predicate index.
// The concrete built-ins come later.
#include "model/builtin.h"

std::unordered_map<unsigned, BUILTIN_TYPE*> BUILTIN_TYPE::index_builtin_map;
