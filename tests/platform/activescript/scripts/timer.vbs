' Timer: seconds since midnight as a Single, with their fraction, so that a macro can time a
' step shorter than a second.
Dim t0, t1, spins
t0 = Timer
spins = 0
Do
    t1 = Timer
    spins = spins + 1
Loop While t1 = t0 And spins < 100000000
WScript.Echo TypeName(t0), t0 >= 0 And t0 < 86400
'> Single True
' The next value comes well within a second (or the day turned over).
WScript.Echo (t1 > t0 And t1 - t0 < 0.1) Or t1 < t0
'> True
' Agrees with the clock of Time to the second.
Dim clock
clock = Hour(Time) * 3600 + Minute(Time) * 60 + Second(Time)
WScript.Echo Abs(Timer - clock) < 2 Or clock < 2
'> True
