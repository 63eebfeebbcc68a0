// Everything of the object database: handles, typed interfaces, reflection, the database.
#pragma once

#include "platform/orvadb/classes.h"
#include "platform/orvadb/enums.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/layers.h"
