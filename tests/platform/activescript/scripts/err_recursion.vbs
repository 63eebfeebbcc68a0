' Endless recursion ends with "Out of stack space", not a crash.
Function Deep(n)
  Deep = Deep(n + 1)
End Function
WScript.Echo "start"
'> start
Deep 1
'! 28 3
