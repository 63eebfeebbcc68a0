' Operators, their precedence and the types of their results.
WScript.Echo 2 + 3 * 4, (2 + 3) * 4, 2 ^ 3 ^ 2, -2 ^ 2, 2 ^ -1
'> 14 20 64 -4 0.5
WScript.Echo 7 \ 2, -7 \ 2, 7 Mod 3, -7 Mod 3, 7.6 \ 2, 10 / 4
'> 3 -3 1 -1 4 2.5
WScript.Echo 1 + 2 & 3, "1" + 2, "1" + "2", "a" & Null & "b"
'> 33 3 12 ab
WScript.Echo TypeName(1), TypeName(40000), TypeName(1.5), TypeName(32767 + 1), TypeName(2147483647 + 1)
'> Integer Long Double Long Double
WScript.Echo TypeName(10 / 2), TypeName(10 \ 3), TypeName(True + True), TypeName("3" * 2), TypeName(CByte(200) + CByte(100))
'> Double Integer Integer Double Integer
WScript.Echo 5 And 3, 5 Or 3, 5 Xor 3, Not 5, Not True, True And False, 12 Eqv 10, 12 Imp 10
'> 1 7 6 -6 False False -7 -5
WScript.Echo Null And False, IsNull(Null And True), Null Or True, IsNull(Null Or False), IsNull(Not Null)
'> False True True True True
WScript.Echo 3 > 2 And 2 > 1, Not 1 = 2, 1 + 1 = 2
'> True True True
WScript.Echo &HFF, &H10&, &HFFFF, &O17, &HFFFFFFFF
'> 255 16 -1 15 -1
WScript.Echo IsNull(Null + 1), IsNull(1 = Null), Empty + 1, TypeName(Empty + Empty), "x" & Empty & "y"
'> True True 1 Integer xy
WScript.Echo 0.1 + 0.2, 1 / 3, 1E+15, 1E+16 * 10, 123456789012345, 2.5E-05
'> 0.3 0.333333333333333 1E+15 1E+17 123456789012345 2.5E-05
WScript.Echo #1/1/2024# + 1, #1/2/2024# - #1/1/2024#, TypeName(#1/1/2024# + 1)
'> 1/2/2024 1 Date
