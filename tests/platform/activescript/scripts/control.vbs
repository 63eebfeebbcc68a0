' If, Select Case, For, Do, While and Exit.
Dim i, s, n
For i = 1 To 3
  If i = 1 Then
    s = "one"
  ElseIf i = 2 Then
    s = "two"
  Else
    s = "many"
  End If
  WScript.Echo i, s
Next
'> 1 one
'> 2 two
'> 3 many
If 1 > 2 Then WScript.Echo "no" Else WScript.Echo "single-line else"
'> single-line else
If True Then WScript.Echo "a" : WScript.Echo "b"
'> a
'> b
If Null Then WScript.Echo "null is true" Else WScript.Echo "null is false"
'> null is false
s = ""
For i = 10 To 1 Step -3 : s = s & i & " " : Next
WScript.Echo s
'> 10 7 4 1 
s = ""
For i = 0 To 1 Step 0.25 : s = s & i & " " : Next
WScript.Echo s
'> 0 0.25 0.5 0.75 1 
For i = 1 To 0 : WScript.Echo "never" : Next
WScript.Echo i
'> 1
n = 0
Do While n < 3 : n = n + 1 : Loop
WScript.Echo n
'> 3
Do Until n = 0 : n = n - 1 : Loop
WScript.Echo n
'> 0
Do : n = n + 1 : Loop While n < 5
WScript.Echo n
'> 5
Do : n = n + 1 : Loop Until True
WScript.Echo n
'> 6
While n > 0 : n = n - 2 : Wend
WScript.Echo n
'> 0
Do
  n = n + 1
  If n = 4 Then Exit Do
Loop
WScript.Echo n
'> 4
For i = 1 To 100
  If i = 7 Then Exit For
Next
WScript.Echo i
'> 7
For Each x In Array(5, 6)
  Select Case x
    Case 1, 2, 3: WScript.Echo "small"
    Case Is >= 6: WScript.Echo "big", x
    Case 4 To 5: WScript.Echo "range", x
  End Select
Next
'> range 5
'> big 6
Select Case "b"
  Case "a": WScript.Echo "a"
  Case Else: WScript.Echo "else"
End Select
'> else
Select Case 3
  Case 1
  Case 2
End Select
WScript.Echo "no case matched"
'> no case matched
