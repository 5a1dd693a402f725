% Transitive closure of a small graph.
e(1,2). e(2,3). e(3,4).
t(X,Y) :- e(X,Y).
t(X,Z) :- t(X,Y), e(Y,Z).
