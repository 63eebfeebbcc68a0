// Global index of every member of the model table, in table order (engine internal).
#pragma once

#include "platform/orvadb/classes.h"

namespace orvadb {
// Expands the member table into one enumerator per row, giving each member a compile-time number
// that memberAt turns back into its descriptor. This holds only while the registry keeps one entry
// per row in the same order. Without the table, kMemberCount_ is 0 and memberAt finds nothing.
enum MemberIndex : uint16_t {
#if defined(ORVADB_HAVE_CLASSES) && __has_include("platform/orvadb/model/members.def")
#define ODB_MEMBERS_BEGIN(N)
#define ODB_MEMBERS_END(N)
#define ODB_TEXT(N, M, F, X, O) kM_##N##_##M,
#define ODB_INT(N, M, F, X, O) kM_##N##_##M,
#define ODB_UINT(N, M, F, X, O) kM_##N##_##M,
#define ODB_INT64(N, M, F, X, O) kM_##N##_##M,
#define ODB_DOUBLE(N, M, F, X, O) kM_##N##_##M,
#define ODB_BOOL(N, M, F, X, O) kM_##N##_##M,
#define ODB_ENUM(N, M, E, F, X, O) kM_##N##_##M,
#define ODB_REF(N, M, T, L, S, P, O) kM_##N##_##M,
#define ODB_REFLIST(N, M, T, W, L, S, P, O) kM_##N##_##M,
#define ODB_CHILD(N, M, I, X, O) kM_##N##_##M,
#define ODB_LIST(N, M, I, W, X, O) kM_##N##_##M,
#include "platform/orvadb/model/members.def"
#include "platform/orvadb/model/undef_members.h"
#endif
    kMemberCount_
};
const MemberMeta* memberAt(uint16_t globalIndex);
}  // namespace orvadb
