Dim s
s = "unterminated
'! 1033 2
