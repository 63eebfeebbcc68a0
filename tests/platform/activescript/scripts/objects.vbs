' Object references, Nothing, Is, With, and a host object through its dispatch interface.
Class Box
  Public Content
End Class
Dim a, b, c
Set a = New Box
Set b = a
b.Content = "shared"
WScript.Echo a.Content, a Is b, a Is Nothing, IsObject(Nothing), TypeName(Nothing)
'> shared True False True Nothing
Set c = New Box
WScript.Echo a Is c, Not (a Is c)
'> False True
With a
  .Content = "with"
  WScript.Echo .Content, Len(.Content)
End With
'> with 4
With New Box
  .Content = 5
  WScript.Echo .Content * 2
End With
'> 10
WScript.Echo Obj.Name, Obj.Add(2, 3), Obj.Add(2), Obj(7), Obj.Item(8)
'> initial 5 12 item7 item8
Obj.Name = "renamed"
WScript.Echo Obj.Name, TypeName(Obj.Count)
'> renamed Long
Dim n
n = 21
Obj.Twice n
WScript.Echo n
'> 42
Obj.Twice (n)
WScript.Echo n
'> 42
Set Obj.Child = a
WScript.Echo Obj.Child.Content, Obj.Child Is a
'> with True
WScript.Echo Obj.Sum(Array(1, 2, 3.5)), UBound(Obj.Numbers(4)), Obj.Numbers(3)(2)
'> 6.5 3 3
With Obj
  WScript.Echo .Add(1, 1), .Name
End With
'> 2 renamed
WScript.Echo Obj.CallBack(a, "Content")
'> with
