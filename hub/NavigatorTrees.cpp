/*
 * Has the output views drop their pointers to a frame being destroyed.
 */
#include "hub/NavigatorTrees.h"

#include "hub/OutputView.h"

CChildFrame::~CChildFrame() { COutputView::forgetFrame(this); }

CECUViewFrame::~CECUViewFrame() { COutputView::forgetFrame(this); }
