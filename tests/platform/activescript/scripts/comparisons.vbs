' Comparison of numbers, strings, Empty and literals.
Dim s, n
s = "10" : n = 9
WScript.Echo 1 = 1.0, "abc" < "abd", "B" < "a", "a" = "A", 2 < 10, "2" < "10"
'> True True True False True False
WScript.Echo 1 = "1", n < s, s = 10
'> True True True
WScript.Echo Empty = 0, Empty = "", IsEmpty(Empty), Empty < 1
'> True True True True
WScript.Echo StrComp("a", "A"), StrComp("a", "A", vbTextCompare), StrComp("a", "b"), StrComp("b", "a")
'> 1 0 -1 1
WScript.Echo True = -1, False = 0, True > False
'> True True False
WScript.Echo n = "", n < "abc", "abc" > n
'> False True True
