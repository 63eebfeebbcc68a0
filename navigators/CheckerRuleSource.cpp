/*
 * Installs a function that looks up the checker configuration when called and copies its rules
 * into a new list, which stays empty when there is no configuration.
 */
#include "navigators/CheckerRuleSource.h"

#include "hub/OutputCheckFilter.h"
#include "platform/orvadb/check/checker.h"

void installCheckerRuleSource() {
    checkerRuleSource() = [] {
        std::vector<CheckerRuleInfo> rules;
        DatabaseCheckConfig* config = getCheckerConfiguration();
        for (uint32_t i = 0; config && i < config->getRuleCount(); ++i) {
            const CheckerRuleConfig* r = config->getRule(i);
            rules.push_back({r->getCode(), r->getKind(), r->getCurrentSeverity(), r->getCount()});
        }
        return rules;
    };
}
