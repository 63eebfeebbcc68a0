Option Explicit
Dim known
known = 1
WScript.Echo known
'> 1
unknown = 2
WScript.Echo "not reached"
'! 500 6
