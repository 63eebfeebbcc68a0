/*
 * One shared table of selections, created empty on first use.
 */
#include "refselect/entry/RefSelectors.h"

RefSelectors& refSelectors() {
    static RefSelectors selectors;
    return selectors;
}
