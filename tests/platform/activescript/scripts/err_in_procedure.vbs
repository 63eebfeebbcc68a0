Sub Outer()
  Inner
End Sub
Sub Inner()
  Dim x
  x = 1 / 0
End Sub
Outer
'! 11 6
