% Facts for staff.sql: who works in which department, and the floor of each department.
% The answers are the atoms sql2ost__intern0(name, floor) of the ground output.
works(ann, sales). works(bob, it). works(cyd, it).
located(sales, 1). located(it, 3).
