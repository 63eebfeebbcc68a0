/*
 * Passes the arguments to watchdogMain, whose result becomes the exit status: 0 after the usage
 * text, 1 after an exception.
 */
#include "watchdog/Watchdog.h"

int main(int argc, char** argv) { return watchdog::watchdogMain(argc, argv); }
