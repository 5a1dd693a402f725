% Facts for staff.sql: who works in which department, and the floor of each department.
works(ann, sales). works(bob, it). works(cyd, it).
located(sales, 1). located(it, 3).
