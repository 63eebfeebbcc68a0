// The fixed texts of the text combos.
#include "editors/choice/ChoiceFamilies.h"

// The element's class chooses the list. The returned pointers are to string literals, so they stay
// valid after the vector is gone.
std::vector<const char16_t*> SemanticTexts::texts(DbObjectClass cls) {
    switch (cls) {
    case eOmxClass_DiagComm:
    case eOmxClass_DiagService:
    case eOmxClass_SingleEcuJob:
        return {u"COMMUNICATION", u"SESSION", u"SECURITY", u"IDENTIFICATION", u"FAULTREAD", u"FAULTCLEAR",
                u"DEFAULT-FAULT-CLEAR", u"ENVREAD", u"VARCODING", u"STOREDDATA", u"CURRENTDATA", u"MEMORY",
                u"CONTROL", u"CALIBRATION", u"ROUTINE", u"FUNCTION", u"DOWNLOAD", u"UPLOAD", u"FLASHJOB",
                u"TESTERPRESENT", u"DEFINE-DYN-MESSAGE", u"READ-DYN-DEFINED-MESSAGE", u"MEMORYREAD",
                u"MEMORYWRITE", u"STOREDDATAREAD", u"STOREDDATAWRITE", u"VARIANTCODINGREAD",
                u"VARIANTCODINGWRITE", u"EVENTREAD", u"EVENTCLEAR", u"DEFAULT-EVENT-READ", u"DEFAULT-EVENT-CLEAR"};
    // The three parameter classes share one list; a new class needs its own case label here or it
    // falls to the empty default.
    case eOmxClass_Param:
    case eOmxClass_InputParam:
    case eOmxClass_OutputParam:
        return {u"ID",     u"SERVICE-ID", u"SUBFUNCTION", u"CONTROL",        u"DATA",         u"LOCAL-ID",
                u"COMMON-ID", u"CONTROLPARAMETER-ID", u"DATA-ID", u"DATAPACKAGE-ID", u"PARAMETER-ID", u"DYN-ID"};
    case eOmxClass_Table:
        return {u"DATA-ID", u"PACKAGE-ID", u"PARAMETER-ID", u"LOCAL-ID", u"COMMON-ID", u"ADDRESS"};
    default:
        // Other classes get no suggestions, but since kAddStored is true the combo still lists the
        // element's stored SEMANTIC when it has one.
        return {};
    }
}

std::vector<const char16_t*> SysparamTexts::texts(DbObjectClass) {
    // The class is ignored: the same eleven names are offered for whatever element is bound.
    return {u"TIMEZONE", u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND", u"TESTERID", u"USERID",
            u"CENTURY", u"WEEK"};
}

std::vector<const char16_t*> PduProtocolTypeTexts::texts(DbObjectClass) {
    // A picked entry is written to the element exactly as spelled here, so changing a spelling
    // changes what is stored, while elements with the former spelling keep it as an added entry.
    return {u"ISO_14230_3_on_ISO_14230_2",   u"ISO_14230_3_on_ISO_15765_2",    u"ISO_15765_3_on_ISO_15765_2",
            u"SAE_J2190_on_ISO_14230_2",     u"SAE_J2190_on_ISO_9141_2",       u"SAE_J2190_on_ISO_15765_2",
            u"SAE_J2190_on_SAE_J1850_VPW",   u"SAE_J2190_on_SAE_J1850_PWM",    u"ISO_15031_5_on_ISO_9141_2",
            u"ISO_15031_5_on_SAE_J1850_VPW", u"ISO_15031_5_on_ISO_15765_4",    u"ISO_15031_5_on_SAE_J1850_PWM",
            u"ISO_15031_5_on_ISO_14230_4",   u"ISO_15031_5_on_SAE_J1939_73",   u"SAE_J1939_73_on_SAE_J1939_21",
            u"SAE_J1587_on_SAE_J1708",       u"SAE_J2610_on_SAE_J2610_SCI",    u"ISO_11898_RAW"};
}

std::vector<const char16_t*> PhysicalLinkTypeTexts::texts(DbObjectClass) {
    // Serves both the physical link type and the TYPE combo. ISO_11898_RAW also stands in the
    // protocol list above; the two lists are independent, so an edit to one does not reach the
    // other.
    return {u"ISO_11898_2_DWCAN", u"ISO_11898_3_DWFTCAN", u"ISO_11992_1_DWCAN", u"ISO_9141_2_UART",
            u"ISO_14230_1_UART",  u"ISO_11898_RAW",       u"SAE_J1850_VPW",     u"SAE_J1850_PWM",
            u"SAE_J2610_UART",    u"SAE_J1708_UART",      u"SAE_J1939_11_DWCAN", u"GMW_3089_SWCAN",
            u"XDE_5024_UART",     u"CCD_UART"};
}
