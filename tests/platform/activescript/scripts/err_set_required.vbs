Dim o
Set o = 5
'! 424 2
