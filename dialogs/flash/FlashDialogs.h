// What the flash pages install at start-up: the property pane's factories of the ECU memory,
// flash data and physical memory pages.
#pragma once

void installFlashDialogs();
