// The rule of one SELECT block: head and body from the bindings and correlations,
// the checks that the SQL text can be translated soundly, storing it, and the reset.
#pragma once

#include <string>

#include "frontends/sql_tree.h"

// The end of a SELECT block: the select list, the condition, the rule for the
// current head name, the reset. Takes both trees.
void endOfQuerySpecification(SelectList* selectList, SqlTree* condition);
// Builds the rule for the head name from the current bindings and stores it in IDB.
// Relations without declared columns, references to undeclared columns and a select list
// of another length than the head's earlier rules end the process (status 1).
void integrate_rules(const std::string& name);
// Empties the correlations, the bindings and the head arguments; variables restart at 0.
void resetQuerySpecification();
