// Range checks of dialog data exchange, with the framework's standard messages.
#pragma once

#include "platform/mfc/afxwin.h"

// Outside minVal..maxVal: "Please enter an integer between <min> and <max>." and Fail.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
