// The database object wrapper for scripts and automation clients: a dispatch object over one
// object of the object database, described by the model's metadata table.
//
// A wrapper holds a reference to its object and offers:
//   "ClassId" (Long), "TypeName" ("Omx<Class>"), "Path" (the path text), "Parent" (a wrapper,
//   Nothing for the root);
//   every member of the class by its role name ("ShortName", "OdxId", "LongName", ...):
//   - scalars read as text (texts and enumerations), Boolean or number, Empty when absent;
//     writing one goes through the database (recorded in the open undo step, raised as an
//     event); Empty removes the value; a read-only database refuses with "Permission denied";
//   - a child object reads as its wrapper (Nothing when absent);
//   - a reference reads as the wrapper of its resolved target (Nothing when empty or
//     unresolved); Set with a wrapper of the same database points it there, Nothing clears it;
//   - child lists and reference lists read as collections: "Count", "Item(i)" (0-based, or the
//     first item of that short name; Nothing when none has it) and For Each over the items.
#pragma once

#include <memory>

#include "platform/ole/typeinfo.h"

class ODBObject;

// A new wrapper of object with one reference for the caller; null for a null object.
IDispatch* getComObject(ODBObject* object);

namespace zebcom {

// The fixed library id of the wrapper's type library "ZebCom.tlb".
extern const GUID kLibraryId;

// The type library: one dispatch interface per class of the model ("Omx<Class>") and the
// collection ("OmxCollection"); version Bramkit::Version::getUUIDVersion() and
// getUUIDRevision().
std::shared_ptr<const ole::TypeLibDesc> getTypeLibDesc();

// The object a wrapper made here holds; null for any other dispatch object.
ODBObject* objectOf(IDispatch* wrapper);

}  // namespace zebcom
