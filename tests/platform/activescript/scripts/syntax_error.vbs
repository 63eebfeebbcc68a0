WScript.Echo "nothing of a text with a syntax error runs"
If x Then
  y = 1
'! 1014 5
