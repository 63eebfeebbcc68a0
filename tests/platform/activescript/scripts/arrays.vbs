' Arrays: Dim, ReDim, Preserve, Erase, several dimensions, value semantics.
Dim a(2), b, m(1, 2), i, j
a(0) = "x" : a(1) = 2 : a(2) = True
WScript.Echo UBound(a), LBound(a), a(0), a(1), a(2), IsArray(a), IsArray(1), TypeName(a)
'> 2 0 x 2 True True False Variant()
For i = 0 To 1
  For j = 0 To 2
    m(i, j) = i * 10 + j
  Next
Next
WScript.Echo UBound(m, 1), UBound(m, 2), m(1, 2), m(0, 1)
'> 1 2 12 1
ReDim b(3)
b(3) = "last"
ReDim Preserve b(5)
WScript.Echo UBound(b), b(3), IsEmpty(b(5))
'> 5 last True
ReDim Preserve b(1)
WScript.Echo UBound(b)
'> 1
Dim c, d
c = Array(1, 2, 3)
d = c
d(0) = 99
WScript.Echo c(0), d(0), Join(c, ","), UBound(Array())
'> 1 99 1,2,3 -1
Sub Change(arr)
  arr(1) = "changed"
End Sub
Change c
WScript.Echo c(1)
'> changed
Erase a
WScript.Echo UBound(a), IsEmpty(a(0))
'> 2 True
ReDim e(1, 1)
e(1, 1) = "z"
ReDim Preserve e(1, 3)
WScript.Echo e(1, 1), UBound(e, 2)
'> z 3
WScript.Echo Join(Filter(Array("apple", "banana", "cherry"), "an"), ","), Join(Filter(Array("apple", "banana"), "an", False), ",")
'> banana apple
Dim nested
nested = Array(Array(1, 2), Array(3, 4))
WScript.Echo nested(1)(0), UBound(nested(0))
'> 3 1
