WScript.Echo "no"
x = (1 + 2
'! 1006 2
