// Flags the driver and the grammar keep about the program read: which parts of it are
// ground.
#include "driver/program_flags.h"

bool IsIDBGround = true;
bool IsConstraintsGround = true;
bool IsWConstraintsGround = true;
bool IsQueryGround = true;
