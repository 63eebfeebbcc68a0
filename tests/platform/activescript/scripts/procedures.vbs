' Sub and Function, ByVal and ByRef, Exit, recursion, Call and parentheses.
Function Square(x)
  Square = x * x
End Function
Sub Inc(n)
  n = n + 1
End Sub
Sub IncVal(ByVal n)
  n = n + 1
End Sub
Function Early(x)
  Early = "start"
  If x Then Exit Function
  Early = "end"
End Function
Sub Stop2(ByRef out)
  out = "before"
  Exit Sub
  out = "after"
End Sub
Function Fib(n)
  If n < 2 Then
    Fib = n
  Else
    Fib = Fib(n - 1) + Fib(n - 2)
  End If
End Function
Dim v, w
v = 1
Inc v
WScript.Echo v, Square(4), Square(v)
'> 2 16 4
IncVal v
WScript.Echo v
'> 2
Inc (v)
WScript.Echo v
'> 2
Call Inc(v)
WScript.Echo v
'> 3
Inc v + 0
WScript.Echo v
'> 3
WScript.Echo Early(True), Early(False)
'> start end
Stop2 w
WScript.Echo w, Fib(15)
'> before 610
Function NoResult()
End Function
WScript.Echo IsEmpty(NoResult()), IsEmpty(NoResult)
'> True True
Function Greet(name, greeting)
  Greet = greeting & ", " & name
End Function
WScript.Echo Greet("Ann", "Hello")
'> Hello, Ann
Sub Later()
  WScript.Echo "defined after use"
End Sub
Sub Defined() : WScript.Echo "first definition" : End Sub
Sub Defined() : WScript.Echo "second definition" : End Sub
Defined
'> second definition
