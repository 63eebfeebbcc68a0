// The screen's colour depth as device contexts report it (BITSPIXEL). Tests set a depth.
#pragma once

// Bits per pixel of the primary screen; the depth set for tests when one is set.
int AfxGetScreenBitsPerPixel();
// 0 gives back the screen's own depth.
void AfxSetScreenBitsPerPixel(int bits);
