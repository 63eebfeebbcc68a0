Option Explicit
' Line continuation, statement separators, comments, literals and constants.
Dim a, b, [my var], total
a = 1 + _
    2 + _
    3
b = "x" : Rem a comment after a colon
[my var] = "bracketed"
WScript.Echo a, b, [my var] ' a trailing comment
'> 6 x bracketed
REM an upper-case comment line
Const Greeting = "hi", Limit = 3
Const Negative = -5
WScript.Echo Greeting, Limit, Negative, Limit * 2
'> hi 3 -5 6
total = 0 : Dim i : For i = 1 To Limit : total = total + i : Next : WScript.Echo total
'> 6
WScript.Echo "tab:" & vbTab & ":", "crlf:" & Len(vbCrLf), vbObjectError, True, False
'> tab:	: crlf:2 -2147221504 True False
WScript.Echo UCASE("mixed"), ucase("case"), wscript.echo_placeholder_absent
'! 438 20
