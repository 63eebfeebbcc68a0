/*
 * Finds a command target's dispatch interface by a runtime cast; a null target also gives null.
 */
#include "platform/mfc/afxautomation.h"

LPDISPATCH CCmdTargetAutomation::GetIDispatch(BOOL bAddRef) {
  if (bAddRef) AddRef();
  return this;
}

LPDISPATCH AfxGetIDispatch(CCmdTarget* target, BOOL bAddRef) {
  auto* automation = dynamic_cast<CCmdTargetAutomation*>(target);
  return automation ? automation->GetIDispatch(bAddRef) : nullptr;
}
