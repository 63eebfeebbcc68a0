/*
 * One shared set of callbacks, constructed empty on first use.
 */
#include "hub/EcuViewServices.h"

EcuViewShellServices& ecuViewShellServices() {
    static EcuViewShellServices services;
    return services;
}
