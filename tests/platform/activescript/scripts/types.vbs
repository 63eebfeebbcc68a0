' Empty, Null, type tests and type names.
Dim e, v
WScript.Echo IsEmpty(e), IsNull(e), TypeName(e), VarType(e), e = 0, e = "", Len(e)
'> True False Empty 0 True True 0
v = Null
WScript.Echo IsNull(v), TypeName(v), VarType(v), IsNull(v & Null), IsEmpty(v)
'> True Null 1 True False
WScript.Echo IsNumeric(12), IsNumeric("12.5"), IsNumeric(" 3 "), IsNumeric("abc"), IsNumeric(""), IsNumeric(Empty), IsNumeric(Null), IsNumeric("1e3")
'> True True True False False True False True
WScript.Echo VarType(1), VarType(100000), VarType(1.5), VarType("s"), VarType(True), VarType(Array()), VarType(Nothing), VarType(CCur(1)), VarType(Now), VarType(CByte(1))
'> 2 3 5 8 11 8204 9 6 7 17
WScript.Echo TypeName(Obj), TypeName(CSng(1)), TypeName(Err), TypeName(#1/1/2000#)
'> TestObject Single ErrObject Date
WScript.Echo IsObject(Obj), IsObject(1), IsArray(Array()), vbString, vbArray + vbVariant
'> True False True 8 8204
