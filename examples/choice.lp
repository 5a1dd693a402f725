% A ground disjunctive program with a constraint and a weak constraint.
a v b :- c.
c v d.
:- d, not a.
:~ b. [2:1]
