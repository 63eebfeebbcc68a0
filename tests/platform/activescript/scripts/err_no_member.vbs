Obj.NoSuchMember 1
'! 438 1
