' Classes: fields, properties, methods, default member, Me, Initialize and Terminate.
Class Account
  Private m_balance
  Public Owner
  Private Sub Class_Initialize()
    m_balance = 0
    Owner = "nobody"
  End Sub
  Private Sub Class_Terminate()
    WScript.Echo "closing", Owner
  End Sub
  Public Property Get Balance()
    Balance = m_balance
  End Property
  Public Property Let Balance(v)
    If v < 0 Then Err.Raise 5
    m_balance = v
  End Property
  Public Function Deposit(amount)
    Balance = m_balance + amount
    Set Deposit = Me
  End Function
  Public Default Function Describe()
    Describe = Owner & ":" & m_balance
  End Function
End Class

Class Node
  Public Value
  Private m_next
  Public Property Set NextNode(n)
    Set m_next = n
  End Property
  Public Property Get NextNode()
    Set NextNode = m_next
  End Property
End Class

Dim acc
Set acc = New Account
acc.Owner = "ann"
acc.Deposit(10).Deposit 5
WScript.Echo acc.Balance, acc.Describe, acc, TypeName(acc), IsObject(acc)
'> 15 ann:15 ann:15 Account True
acc.Balance = 100
WScript.Echo acc()
'> ann:100
Set acc = Nothing
'> closing ann
Dim a, b
Set a = New Node : a.Value = 1
Set b = New Node : b.Value = 2
Set a.NextNode = b
WScript.Echo a.NextNode.Value, a.NextNode Is b, TypeName(a.NextNode)
'> 2 True Node
On Error Resume Next
Dim x
Set x = New Account
x.Balance = -1
WScript.Echo Err.Number, x.Balance
'> 5 0
Err.Clear
v = x.m_balance
WScript.Echo Err.Number
'> 438
On Error GoTo 0
x.Owner = "end"
Set x = Nothing
'> closing end
Set x = New Account
x.Owner = "at close"
'> closing at close
