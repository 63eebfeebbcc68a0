Err.Raise 1234, "Source", "A raised error"
'! 1234 1
