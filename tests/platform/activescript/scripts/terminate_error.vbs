' An error in Class_Terminate has nowhere to go; the script goes on.
Class Grumpy
  Private Sub Class_Terminate()
    Err.Raise 5
  End Sub
End Class
Dim g
Set g = New Grumpy
Set g = Nothing
WScript.Echo "went on"
'> went on
