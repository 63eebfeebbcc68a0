Dim o
Set o = Nothing
o.Foo = 1
'! 91 3
