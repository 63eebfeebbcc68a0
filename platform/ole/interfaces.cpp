/*
 * Defines the interface ids, parsed from text during static initialization, and the cleanup of an
 * EXCEPINFO.
 */
#include "platform/ole/interfaces.h"

const IID IID_IUnknown = ole::guidOf("{00000000-0000-0000-C000-000000000046}");
const IID IID_IDispatch = ole::guidOf("{00020400-0000-0000-C000-000000000046}");
const IID IID_IEnumVARIANT = ole::guidOf("{00020404-0000-0000-C000-000000000046}");
const IID IID_IClassFactory = ole::guidOf("{00000001-0000-0000-C000-000000000046}");
const IID IID_ITypeInfo = ole::guidOf("{00020401-0000-0000-C000-000000000046}");
const IID IID_ITypeLib = ole::guidOf("{00020402-0000-0000-C000-000000000046}");

void ClearExcepInfo(EXCEPINFO* info)
{
    if (!info) return;
    // Freed before the reset drops the pointers; the nulls it leaves make a second call harmless.
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}
