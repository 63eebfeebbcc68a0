' For Each over arrays and collections.
Dim x, s, arr
s = ""
For Each x In Array(1, "two", 3.5)
  s = s & x & ";"
Next
WScript.Echo s
'> 1;two;3.5;
s = ""
For Each x In Obj
  s = s & TypeName(x) & ":" & x & " "
Next
WScript.Echo s
'> String:a Long:2 Boolean:True 
Dim m(1, 1)
m(0, 0) = "a" : m(1, 0) = "b" : m(0, 1) = "c" : m(1, 1) = "d"
s = ""
For Each x In m : s = s & x : Next
WScript.Echo s
'> abcd
arr = Array(1, 2, 3)
s = 0
For Each x In arr
  arr(2) = 100
  s = s + x
Next
WScript.Echo s, arr(2)
'> 6 100
For Each x In Array(1, 2, 3, 4)
  If x = 3 Then Exit For
Next
WScript.Echo x
'> 3
For Each x In Array()
  WScript.Echo "never"
Next
WScript.Echo "empty done"
'> empty done
