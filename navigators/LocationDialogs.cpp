/*
 * Holds the one shared set of dialog hooks, created on first use.
 */
#include "navigators/LocationDialogs.h"

LocationDialogs& locationDialogs() {
    static LocationDialogs dialogs;
    return dialogs;
}
