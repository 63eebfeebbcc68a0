' An error raised inside a called object method ends the script with the object's error.
WScript.Echo Obj.Add(1, 1)
'> 2
Obj.Fail
WScript.Echo "not reached"
'! 5 4
