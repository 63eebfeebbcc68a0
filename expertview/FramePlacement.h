// The placement of the two views' MDI child frames, kept under a profile name: restored when a
// frame activates (cascading off the frames of other open documents, following a maximized
// active frame) and stored when it goes.
#pragma once

#include "platform/mfc/afxframe.h"

// A frame that would open exactly over another moves by this much.
constexpr int kFrameCascadeOffset = 30;

// Applies the stored placement when all four positions are set; true then. nCmdShow becomes
// the placement's show command when another child frame is active, and also otherwise with
// storedShowCmd. False leaves the frame and nCmdShow as they are.
bool restoreFramePlacement(CMDIChildWnd* frame, LPCTSTR profileName, int& nCmdShow, bool storedShowCmd);
// Stores the frame's normal position, "Flags" (2 when maximized) and "ShowCmd"; nothing when
// the placement cannot be read.
void storeFramePlacement(CMDIChildWnd* frame, LPCTSTR profileName);
// Moves a frame in its normal state into the shown MDI area, giving up what the area cannot hold:
// a frame placed before the main window showed was placed in an area of no size yet.
void keepFrameInMdiArea(CMDIChildWnd* frame);
