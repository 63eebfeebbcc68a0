' String functions.
WScript.Echo Len("hello"), Left("hello", 2), Right("hello", 3), Mid("hello", 2), Mid("hello", 2, 2), Mid("abc", 5) & "|"
'> 5 he llo ello el |
WScript.Echo InStr("hello world", "o"), InStr(6, "hello world", "o"), InStr("abc", "z"), InStr(1, "ABC", "b", 1), InStr("abc", "")
'> 5 8 0 2 1
WScript.Echo InStrRev("hello world", "o"), InStrRev("hello world", "o", 7), InStrRev("abc", "z")
'> 8 5 0
WScript.Echo Replace("a-b-c", "-", "+"), Replace("a-b-c", "-", "+", 1, 1), Replace("aXbx", "x", "_", 1, -1, 1), Replace("abcabc", "b", "", 3)
'> a+b+c a+b-c a_b_ cac
WScript.Echo UCase("abc"), LCase("ABC"), "[" & Trim("  x  ") & "]", "[" & LTrim("  x ") & "]", "[" & RTrim(" x  ") & "]"
'> ABC abc [x] [x ] [ x]
WScript.Echo "[" & Space(3) & "]", String(3, "ab"), String(2, 65), StrReverse("abc")
'> [   ] aaa AA cba
WScript.Echo Asc("A"), AscW("é"), Chr(66), ChrW(8364), Chr(128) = ChrW(8364)
'> 65 233 B € True
WScript.Echo Hex(255), Hex(-1), Hex(65536), Oct(8), Hex(CInt(-32768))
'> FF FFFF 10000 10 8000
Dim parts
parts = Split("a,b,,c", ",")
WScript.Echo UBound(parts), parts(3), Join(parts, "|"), UBound(Split("")), UBound(Split("a b c")), Join(Split("a,b,c", ",", 2), "/")
'> 3 c a|b||c -1 2 a/b,c
WScript.Echo Len(vbCrLf), Asc(vbTab), Len(vbNullString), "x" & vbNullString & "y"
'> 2 9 0 xy
WScript.Echo "say ""hi""", Len(123), IsNull(Len(Null)), IsNull(Left(Null, 1))
'> say "hi" 3 True True
Dim acc, copy, k
acc = "a"
copy = acc
For k = 1 To 3 : acc = acc & k & "-" & Null : Next
WScript.Echo acc, copy, Len(acc)
'> a1-2-3- a 7
Sub AppendTo(ByRef target, ByVal piece) : target = target & piece : End Sub
AppendTo acc, "!"
WScript.Echo acc
'> a1-2-3-!
Function Grow() : acc = "reset" : Grow = "+" : End Function
acc = acc & Grow()
WScript.Echo acc
'> a1-2-3-!+
