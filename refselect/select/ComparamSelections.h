// The comparams a reference may name: those of the prot stacks that the protocols applying to
// the context name (one folder per prot stack), and the comparam subsets of the database.
#pragma once

#include "platform/orvadb/classes.h"

class DbManager;

// The layer a logical link leads to by its first way: its base variant, else its functional group.
OmxDiagLayerPtr fetchLinkedObjectPtr(const OmxLogicalLinkPtr& link);

bool selectComparam(ODBObjectPtr context, OmxComparamPtr& target, DbManager* dbManager);
bool selectComplexComparam(ODBObjectPtr context, OmxComplexComparamPtr& target, DbManager* dbManager);
// Simple and complex comparams alike; the logical link's own prot-stack name is not asked.
bool selectComparamForNewData(ODBObjectPtr context, OmxBaseComparamPtr& target, DbManager* dbManager);
bool selectComparamSubset(ODBObjectPtr context, OmxComparamSubsetPtr& target, DbManager* dbManager);
