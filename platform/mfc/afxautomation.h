// Automation for command targets: an automation object is a command target that also is a
// dispatch object over its class's table. The framework's own code reaches its interface
// through AfxGetIDispatch without knowing the class.
#pragma once

#include "platform/mfc/afxwin.h"
#include "platform/ole/dispatch.h"

class CCmdTargetAutomation : public ole::DispatchObject {
 public:
  explicit CCmdTargetAutomation(const ole::DispatchTable& table) : ole::DispatchObject(table) {}

  // The object's dispatch interface; bAddRef gives the caller one reference of its own.
  LPDISPATCH GetIDispatch(BOOL bAddRef);
  // The owner (a document's close) gives up its reference: the object goes with the last
  // client reference, and clients' calls until then answer that it is disconnected.
  void releaseFromOwner() {
    disconnect();
    Release();
  }

 protected:
  ~CCmdTargetAutomation() override = default;
};

// The dispatch interface of a command target with automation; null for one without. bAddRef
// as GetIDispatch.
LPDISPATCH AfxGetIDispatch(CCmdTarget* target, BOOL bAddRef);
