// Flags the driver and the grammar keep about the program read: which parts of it are
// ground. All start true; the grammar and the driver clear them.
#pragma once

extern bool IsIDBGround;
extern bool IsConstraintsGround;
extern bool IsWConstraintsGround;
// Cleared by the driver only, when the query has a variable or a non-ground function term.
extern bool IsQueryGround;
