// The UI extension library, all of it.
#pragma once

#include "platform/pavlet/dlgalign.h"
#include "platform/pavlet/fastview.h"
#include "platform/pavlet/jqvdialogs.h"
#include "platform/pavlet/jqvedit.h"
#include "platform/pavlet/jqvicons.h"
#include "platform/pavlet/jqvprofile.h"
#include "platform/pavlet/jqvvalue.h"
#include "platform/pavlet/listctrledit.h"
#include "platform/pavlet/progressbar.h"
#include "platform/pavlet/redrawstopper.h"
