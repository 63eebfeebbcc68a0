' CreateObject of the scripting runtime's classes.
Dim d, k, s
Set d = CreateObject("Scripting.Dictionary")
d.Add "k", 1
d("j") = "two"
WScript.Echo d("k"), d.Count, TypeName(d), d.Exists("j")
'> 1 2 Dictionary True
s = ""
For Each k In d : s = s & k & "=" & d(k) & " " : Next
WScript.Echo s
'> k=1 j=two 
d.Item("k") = d.Item("k") + 41
WScript.Echo d.Item("k"), UBound(d.Keys)
'> 42 1
WScript.Echo TypeName(CreateObject("Scripting.FileSystemObject")), TypeName(Time), Time >= 0
'> FileSystemObject Date True
