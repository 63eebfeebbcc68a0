' GetRef, CreateObject and calls of the script from the host object.
Function Double(x)
  Double = x * 2
End Function
Sub Report(msg)
  WScript.Echo "report:", msg
End Sub
Dim f, r
Set f = GetRef("Double")
WScript.Echo f(21), TypeName(f) <> ""
'> 42 True
Set r = GetRef("Report")
r "called through a reference"
'> report: called through a reference
On Error Resume Next
Dim o
Set o = CreateObject("No.Such.Class")
WScript.Echo Err.Number
'> 429
Err.Clear
Set f = GetRef("NoSuchFunction")
WScript.Echo Err.Number
'> 5
