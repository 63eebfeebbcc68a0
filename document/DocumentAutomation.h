// The document as an automation object: its dispatch map and the interface it answers. The
// document belongs to its template, so releasing the last client reference does not delete it.
#pragma once

#include "platform/mfc/afxautomation.h"

class DocumentDispatch : public CCmdTargetAutomation {
 public:
  DocumentDispatch();
  // The dispatch map: the 36 members, ids the positions from 1.
  static const ole::DispatchTable& dispatchTable();

 protected:
  ~DocumentDispatch() override = default;
  void onFinalRelease() override {}
};

// The wrapper object of a database object for automation clients (ZebCom's); null for null.
IDispatch* makeObjectWrapper(class ODBObject* object);
