% Objects with inheritance: penguin inherits bird's rule, but its own -flies(X)
% overrides bird's flies(X) for the birds that are penguins; tweety still flies.
% Either pingu is a penguin (and does not fly) or a sparrow (and flies).
bird(tweety). bird(pingu).
penguin(pingu) v sparrow(pingu).

bird { flies(X) :- bird(X). wings(X) :- bird(X). }
penguin : bird { -flies(X) :- penguin(X). swims(X) :- penguin(X). }
