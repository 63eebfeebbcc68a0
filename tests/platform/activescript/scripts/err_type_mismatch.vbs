Dim s
s = "abc"
WScript.Echo "before"
'> before
WScript.Echo s + 1
'! 13 5
