// The typed interfaces Omx<Class>, one getter and setter per member (from model/*.def). The
// member functions are defined out of line (omx.cpp) over the reflective access of meta.h.
// An interface adds no data to the object: OmxX* and the ODBObject* of one object are equal.
#pragma once

#include "platform/orvadb/classes.h"
#include "platform/orvadb/enums.h"

#if defined(ORVADB_HAVE_CLASSES) && __has_include("platform/orvadb/model/members.def")
#define ORVADB_HAVE_MEMBERS 1
#endif

using OmxObject = ODBObject;
// A member that holds an object of any class (the clipboard entry's copy).
using OmxObjectPtr = ODBObjectPtr;

#ifdef ORVADB_HAVE_MEMBERS
#define ODB_CLASS(Id, Name, Base, Elem, Xsi) using OmxBaseOf_##Name = Omx##Base;
#include "platform/orvadb/model/classes.def"
#undef ODB_CLASS

#define ODB_MEMBERS_BEGIN(N) class Omx##N : public OmxBaseOf_##N { public:
#define ODB_MEMBERS_END(N) };
#define ODB_SCALAR_DECL_(M, T)                                                              \
    T get##M() const;                                                                       \
    void set##M(T v);                                                                       \
    bool has##M() const;                                                                    \
    void remove##M();
// A null text removes the value ("no text"); an empty text is a present, empty value.
#define ODB_TEXT(N, M, F, X, O)                                                                \
    MString get##M() const;                                                                 \
    void set##M(const char16_t* v);                                                         \
    void set##M(std::u16string_view v);                                                     \
    bool has##M() const;                                                                    \
    void remove##M();
#define ODB_INT(N, M, F, X, O) ODB_SCALAR_DECL_(M, int32_t)
#define ODB_UINT(N, M, F, X, O) ODB_SCALAR_DECL_(M, uint32_t)
#define ODB_INT64(N, M, F, X, O) ODB_SCALAR_DECL_(M, int64_t)
#define ODB_DOUBLE(N, M, F, X, O) ODB_SCALAR_DECL_(M, double)
#define ODB_BOOL(N, M, F, X, O) ODB_SCALAR_DECL_(M, bool)
// An enumeration's getter gives 0 (no value) for an absent member; setting 0 removes the member.
#define ODB_ENUM(N, M, E, F, X, O)                                                             \
    ODB_SCALAR_DECL_(M, eOmx##E)                                                            \
    void set##M(int32_t v);
// get<M>: the holder (never null); get<M>Target: the resolved target (null when unresolvable);
// set<M>Target(null) clears the reference. A reference list's move<M>Up/Down answer the new
// index as a list's do.
#define ODB_REF(N, M, T, L, S, P, O)                                                           \
    ODBReferencePtr get##M() const;                                                         \
    ODBObjectPtr get##M##Target() const;                                                    \
    bool set##M##Target(ODBObject* target);                                                 \
    bool has##M() const;                                                                    \
    void remove##M();
#define ODB_REFLIST(N, M, T, W, L, S, P, O)                                                    \
    uint32_t get##M##Count() const;                                                         \
    ODBReferencePtr get##M(uint32_t i) const;                                               \
    ODBObjectPtr get##M##Target(uint32_t i) const;                                          \
    ODBReferencePtr add##M(ODBObject* target);                                              \
    ODBReferencePtr add##M##SnRef(std::u16string_view shortName);                           \
    bool remove##M(uint32_t i);                                                             \
    int move##M##Up(uint32_t i);                                                            \
    int move##M##Down(uint32_t i);
// cls 0: the item class itself.
#define ODB_CHILD(N, M, I, X, O)                                                               \
    Omx##I##Ptr get##M() const;                                                             \
    Omx##I##Ptr getOrCreate##M(DbObjectClass cls = 0);                                      \
    Omx##I##Ptr create##M(DbObjectClass cls = 0);                                           \
    bool has##M() const;                                                                    \
    void remove##M();
// append/insert create, name (when the class has a short name) and return the new child;
// move<M>Up/Down answer the new index.
#define ODB_LIST(N, M, I, W, X, O)                                                             \
    uint32_t get##M##Count() const;                                                         \
    Omx##I##Ptr get##M(uint32_t i) const;                                                   \
    Omx##I##Ptr append##M(DbObjectClass cls = 0);                                           \
    Omx##I##Ptr insert##M(uint32_t i, DbObjectClass cls = 0);                               \
    bool remove##M(ODBObject* item);                                                        \
    int move##M##Up(uint32_t i);                                                            \
    int move##M##Down(uint32_t i);                                                          \
    Omx##I##Ptr find##M(std::u16string_view shortName) const;
#include "platform/orvadb/model/members.def"
#include "platform/orvadb/model/undef_members.h"
#undef ODB_SCALAR_DECL_
#endif
