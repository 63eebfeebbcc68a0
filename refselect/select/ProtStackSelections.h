// The PROT-STACK-SNREF of a comparam reference, logical link or protocol, and the protocol of a
// new PROTOCOL-SNREF of a service or job. All hand back the dialog's text as the short name.
#pragma once

#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

// text: in, names the stack preselected (the last of that name); out, the dialog's text.
bool selectProtStack(ODBObjectPtr context, OmxProtStackPtr& target, CString& text, DbManager* dbManager);
// The stacks of the given comparam specs, offered only when the current layer inherits a protocol.
bool selectProtStackOfProtocol(ODBObjectPtr context, OmxProtStackPtr& target, CString& text, DbManager* dbManager,
                               const std::vector<OmxComparamSpecPtr>& comparamSpecs);
// target: always null after OK; text: out.
bool selectProtocolSnRef(ODBObjectPtr context, OmxProtocolPtr& target, CString& text, DbManager* dbManager);
