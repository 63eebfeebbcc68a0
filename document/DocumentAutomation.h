// The document as an automation object: its dispatch map and the interface it answers. The
// document's own reference is its template's; a closed document lives on until the last client
// reference goes.
#pragma once

#include "platform/mfc/afxautomation.h"

class DocumentDispatch : public CCmdTargetAutomation {
 public:
  DocumentDispatch();
  // The dispatch map: the 36 members, ids the positions from 1.
  static const ole::DispatchTable& dispatchTable();

 protected:
  ~DocumentDispatch() override = default;
};

// The wrapper object of a database object for automation clients (ZebCom's); null for null.
IDispatch* makeObjectWrapper(class ODBObject* object);
