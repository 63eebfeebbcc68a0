Dim x
x = 5
x.Foo
'! 424 3
