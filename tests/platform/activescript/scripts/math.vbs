' Math functions.
WScript.Echo Abs(-3), Abs(2.5), Int(2.7), Int(-2.7), Fix(2.7), Fix(-2.7), TypeName(Int(2.7)), TypeName(Int(5))
'> 3 2.5 2 -3 2 -2 Double Integer
WScript.Echo Round(2.5), Round(3.5), Round(2.567, 2), Round(-1.5), Round(7)
'> 2 4 2.57 -2 7
WScript.Echo Sqr(16), Sgn(-5), Sgn(0), Sgn(3.2), Exp(0), Log(1), Round(Exp(1), 6)
'> 4 -1 0 1 1 0 2.718282
WScript.Echo Sin(0), Cos(0), Tan(0), Round(Atn(1) * 4, 10)
'> 0 1 0 3.1415926536
Randomize 1
Dim r, ok, i
ok = True
For i = 1 To 100
  r = Rnd
  If r < 0 Or r >= 1 Then ok = False
Next
WScript.Echo ok, TypeName(Rnd)
'> True Single
Dim a1, a2
Rnd -1 : Randomize 7 : a1 = Rnd
Rnd -1 : Randomize 7 : a2 = Rnd
WScript.Echo a1 = a2
'> True
