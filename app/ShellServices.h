// What the document, the hub and the field editors reach of the main frame beyond
// installHubServices' share: the two tool windows, the rule switches, the element-properties
// button, the switch-ECU request and the frame's menu images.
#pragma once

class CMainFrame;

// Installs them; frame() gives the main frame or null.
void installShellServices(CMainFrame* (*frame)());
