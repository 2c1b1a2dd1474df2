Zorvek Model Version 1.6
SIR epidemic, contact rate halved when I passes 500
S. = -infect
I. = infect - recover
R. = recover
infect = beta*S*I/N
recover = gamma*I
N: = S + I + R
@@@@@@@@@@
9990.0
10.0
0.0
0.0
0.0
0.0
0.3
0.1
@@@@@@@@@@
0.0
100.0
1.0
0.001
0.1
0.05
0.001
@@@@@@@@@@
   0
   1
   2
@@@@@@@@@@
HIGH @ I > 500
@@@@@@@@@@
HIGH @ beta = beta/2;
@@@@@@@@@@
@@@@@@@@@@
5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 4 @
340 @ 5 @ 220 @ 200 @ 0 @ 0 @ 4 @
150 @ 120 @ 300 @ 130 @ 0 @ 0 @ 4 @
172 @ 143 @ 300 @ 130 @ 0 @ 0 @ 5 @
194 @ 166 @ 300 @ 130 @ 0 @ 0 @ 5 @
5 @ 253 @ 583 @ 145 @ 0 @ 0 @ 4 @
120 @ 120 @ 99 @ 99 @ 0 @ 0 @ 5 @
