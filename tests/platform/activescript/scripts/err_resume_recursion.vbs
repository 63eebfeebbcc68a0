' Under On Error Resume Next the stack error is caught like any other.
Sub Forever()
  Forever
End Sub
On Error Resume Next
Forever
WScript.Echo "survived", Err.Number
'> survived 28
