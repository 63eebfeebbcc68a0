/*
 * Hands out one process-wide clipboard object, created on the first call.
 */
#include "hub/NavigatorClipboard.h"

NavigatorClipboard& navigatorClipboard() {
    static NavigatorClipboard clipboard;
    return clipboard;
}
