' The smoke run of vbs_run: a script that computes and prints.
Dim total, i
total = 0
For i = 1 To 10
    total = total + i
Next
WScript.Echo "sum " & total
