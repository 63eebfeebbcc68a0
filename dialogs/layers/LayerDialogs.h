// What the layer, comparam and vehicle pages install at start-up: the layer properties dialog
// behind the navigators' Edit Layer, the comparam specs its PROT-STACK field offers, and the
// property pane's factories of the pages.
#pragma once

void installLayerDialogs();
