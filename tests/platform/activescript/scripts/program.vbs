' A macro-like program: a class with an array field, properties with arguments, With, loops.
Class List
  Private items()
  Private n
  Private Sub Class_Initialize() : n = 0 : ReDim items(1) : End Sub
  Public Sub Add(v)
    If n > UBound(items) Then ReDim Preserve items(n * 2)
    items(n) = v
    n = n + 1
  End Sub
  Public Property Get Item(i)
    If i >= n Then Err.Raise 9 : Exit Property
    Item = items(i)
  End Property
  Public Property Let Item(i, v) : items(i) = v : End Property
  Public Property Get Count() : Count = n : End Property
End Class
Set l = New List
For k = 1 To 5 : l.Add k * k : Next
l.Item(2) = "two"
WScript.Echo l.Count, l.Item(0), l.Item(2), l.Item(4)
'> 5 1 two 25
With l
  .Add "six"
  WScript.Echo .Count, .Item(.Count - 1)
End With
'> 6 six
If l.Count > 3 Then ' a comment after Then
  WScript.Echo "big"
End If
'> big
Function Outer(x)
  Outer = Inner(x) + 1
End Function
Function Inner(x) : Inner = x * 2 : End Function
WScript.Echo Outer(5)
'> 11
Dim m : m = Array(3, 1, 2)
For i = 0 To UBound(m) - 1
  For j = 0 To UBound(m) - 1 - i
    If m(j) > m(j + 1) Then t = m(j) : m(j) = m(j + 1) : m(j + 1) = t
  Next
Next
WScript.Echo Join(m, ",")
'> 1,2,3
x = 5
Select Case True
  Case x < 3 : WScript.Echo "small"
  Case x < 10 : WScript.Echo "medium"
End Select
'> medium
WScript.Echo 10 - 2 - 3, 2 * 3 Mod 4, 1 - -1, "a" & 1 + 2
'> 5 2 2 a3
Sub ModArr(ByVal a) : a(0) = 99 : End Sub
z = Array(1, 2) : ModArr z : WScript.Echo z(0)
'> 1
Sub Report(a, _
           b)
  WScript.Echo a, _
    b
End Sub
Report "continued", _
  "call"
'> continued call
Public shared
Private hidden
shared = "public" : hidden = "private"
WScript.Echo shared, hidden
'> public private
On Error Resume Next
v = l.Item(10)
WScript.Echo Err.Number
'> 9
