' Dates: parts, serials, arithmetic and formats.
Dim d
d = #3/15/2024 14:05:09#
WScript.Echo Year(d), Month(d), Day(d), Hour(d), Minute(d), Second(d), Weekday(d), Weekday(d, vbMonday)
'> 2024 3 15 14 5 9 6 5
WScript.Echo d, DateSerial(2024, 2, 30), DateSerial(2024, 13, 1), TimeSerial(25, 0, 0) = 1 + TimeSerial(1, 0, 0)
'> 3/15/2024 2:05:09 PM 3/1/2024 1/1/2025 True
WScript.Echo DateAdd("d", 20, d), DateAdd("yyyy", -1, #2/29/2024#), DateAdd("h", 12, d), DateAdd("ww", 1, #1/1/2024#)
'> 4/4/2024 2:05:09 PM 2/28/2023 3/16/2024 2:05:09 AM 1/8/2024
WScript.Echo DateDiff("d", #1/1/2024#, #3/1/2024#), DateDiff("m", #1/31/2024#, #2/1/2024#), DateDiff("yyyy", #12/31/2023#, #1/1/2024#), DateDiff("h", #1/1/2024 10:00#, #1/1/2024 13:59#), DateDiff("s", #1/1/2024#, #1/1/2024 0:01:01#)
'> 60 1 1 3 61
WScript.Echo DatePart("q", d), DatePart("y", d), DatePart("ww", #1/1/2024#), DatePart("w", d)
'> 1 75 1 6
WScript.Echo FormatDateTime(d, vbLongDate), FormatDateTime(d, vbShortDate), FormatDateTime(d, vbLongTime), FormatDateTime(d, vbShortTime)
'> Friday, March 15, 2024 3/15/2024 2:05:09 PM 14:05
WScript.Echo #10:30:00 AM#, #1/1/2000#, IsDate("2/30/2024"), IsDate("2/29/2024"), IsDate("hello"), IsDate(d)
'> 10:30:00 AM 1/1/2000 False True False True
WScript.Echo MonthName(2), MonthName(2, True), WeekdayName(1), TypeName(Now), Int(Now) = Date, Now >= Date
'> February Feb Sunday Date True True
WScript.Echo FormatNumber(1234.567), FormatNumber(1234.5, 0), FormatNumber(-0.5, 1), FormatNumber(0.25, 2, 0), FormatNumber(1000, 2, -1, -1, 0)
'> 1,234.57 1,235 -0.5 .25 1000.00
