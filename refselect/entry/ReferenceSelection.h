// Puts the reference selection behind the reference fields (and the panels' selections) it
// builds; the shell calls it once at start-up.
#pragma once

void installReferenceSelection();
