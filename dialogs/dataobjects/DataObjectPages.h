// The element pages of this library, registered with the property pane under their dialog names.
#pragma once

void registerDataObjectPages();
