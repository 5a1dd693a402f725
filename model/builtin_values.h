// Argument values of built-in literals under a substitution, shared by the built-in
// implementations: variables read through the substitution, complex terms instantiated.
#pragma once

#include <cstddef>
#include <vector>

#include "model/atom.h"
#include "model/complex_term.h"
#include "model/term.h"

// The value an argument stands for: a variable's entry (possibly the unbound marker), a
// function term or list instantiated under the substitution, any other term itself. False when
// some [H|T] inside has a variable tail not bound to a list: such a term has no instance.
inline bool builtinArgumentValue(const TERM& arg, const TERM* substitution, TERM& value) {
  if (arg.isVar()) {
    value = substitution[arg.getIndex()];
    return true;
  }
  if (arg.isComplex()) {
    const COMPLEX_TERM& complex = arg.getComplex();
    if (!complex.isGround()) {
      if (!complex.areListsProperlyBound(substitution)) return false;
      value = complex.bindVars(substitution);
      return true;
    }
  }
  value = arg;
  return true;
}

// The value of an argument without instantiation, as the integer built-ins read it: a
// variable's entry, otherwise the argument itself (a complex term is then no integer).
inline const TERM& builtinPlainValue(const TERM& arg, const TERM* substitution) {
  return arg.isVar() ? substitution[arg.getIndex()] : arg;
}

// The arguments of a built-in atom when it has exactly n of them, otherwise null.
inline const TERMS* builtinArguments(const ATOM& atom, std::size_t n) {
  const TERMS* args = atom.getParams();
  return args && args->size() == n ? args : nullptr;
}
