' On Error Resume Next, On Error GoTo 0 and the Err object.
On Error Resume Next
Dim x
x = 1 / 0
WScript.Echo Err.Number, Err.Description, Err.Source
'> 11 Division by zero VBScript runtime error
Err.Clear
WScript.Echo Err.Number, "[" & Err.Description & "]"
'> 0 []
Err.Raise vbObjectError + 12, "MyLib", "Custom failure"
WScript.Echo Err.Number = vbObjectError + 12, Err.Source, Err.Description
'> True MyLib Custom failure
Err.Raise 9
WScript.Echo Err.Number, Err.Description
'> 9 Subscript out of range
Obj.Fail
WScript.Echo Err.Number, Err.Description
'> 5 The test object refused
Err.Clear
Sub Failing()
  Dim a(1)
  a(5) = 1
  WScript.Echo "not reached in the sub"
End Sub
Failing
WScript.Echo "after sub", Err.Number
'> after sub 9
Function Guarded()
  On Error Resume Next
  Guarded = CInt("abc")
  Guarded = "guarded " & Err.Number
End Function
WScript.Echo Guarded()
'> guarded 13
Dim none
Set none = Nothing
If none.Value = 1 Then WScript.Echo "entered after a failed condition", Err.Number Else WScript.Echo "else"
'> entered after a failed condition 91
Undefined_Thing 1
WScript.Echo Err.Number
'> 13
On Error GoTo 0
WScript.Echo Err.Number
'> 0
Err.Number = 77
WScript.Echo Err.Number, Err
'> 77 77
