-- Which floor each person works on: a join of the two relations of staff.lp.
-- Run with: build/ostrel -FS examples/staff.lp examples/staff.sql
DATALOG SCHEMA works(name, dept), located(dept, floor);

SELECT name, floor
FROM works, located
WHERE works.dept = located.dept;
