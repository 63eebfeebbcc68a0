' Conversion functions and rounding.
WScript.Echo CInt(2.5), CInt(3.5), CInt(-2.5), CLng("42"), CInt(" 7 "), CLng(2.5000001)
'> 2 4 -2 42 7 3
WScript.Echo CDbl("1.5e3"), CSng(1.25), CStr(3.0), CStr(True), CBool(0), CBool("True"), CBool(5)
'> 1500 1.25 3 True False True True
WScript.Echo CByte(255), CCur(1.23456), CCur("10") / 4, TypeName(CCur(1)), TypeName(CSng(1)), TypeName(CByte(1))
'> 255 1.2346 2.5 Currency Single Byte
WScript.Echo CDate("2024-03-05"), CDate("3/5/2024 14:30"), CDate(45000), TypeName(CDate("1/1/2000"))
'> 3/5/2024 3/5/2024 2:30:00 PM 3/15/2023 Date
WScript.Echo CStr(1E+20), CStr(-0.5), CStr(100000000000000), CStr(1234567890123456)
'> 1E+20 -0.5 100000000000000 1.23456789012346E+15
WScript.Echo CLng(&HFF), CInt("&H10"), CDbl("  12  "), CLng(True)
'> 255 16 12 -1
