// The consistency filter reads the rules of the object database's checker configuration.
#pragma once

// Installs checkerRuleSource() over the process-wide checker configuration (at start-up).
void installCheckerRuleSource();
