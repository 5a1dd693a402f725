% The background of blocks.plan: three blocks, and the places a block can be on.
block(a). block(b). block(c).
location(table).
location(B) :- block(B).
