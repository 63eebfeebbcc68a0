// Ends one expansion of members.def: include after every #include of it.
#undef ODB_MEMBERS_BEGIN
#undef ODB_MEMBERS_END
#undef ODB_TEXT
#undef ODB_INT
#undef ODB_UINT
#undef ODB_INT64
#undef ODB_DOUBLE
#undef ODB_BOOL
#undef ODB_ENUM
#undef ODB_REF
#undef ODB_REFLIST
#undef ODB_CHILD
#undef ODB_LIST
#undef ODB_OCCURS
