/*
 * Copies a DTC's code, level, display code and text out of the database once, at construction, so
 * the getters for them need no further database access.
 */
#include "platform/quenlor/QuenlorDiagTroubleCode.h"

#include <cstdio>

#include "platform/orvadb/omx.h"

TekrunDiagTroubleCode* QuenlorDiagTroubleCode::createDbDiagTroubleCodeInstance(ODBObject* dtc) {
    if (!OmxDtcPtr(dtc)) return nullptr;
    auto* object = new QuenlorDiagTroubleCode(dtc);
    object->AddRef();
    return object;
}

QuenlorDiagTroubleCode::QuenlorDiagTroubleCode(ODBObject* dtc) : m_dtc(dtc) {
    OmxDtcPtr d(dtc);
    m_code = d->getTroubleCode();
    m_level = d->hasLevel() ? d->getLevel() : 0;
    m_display = d->getDisplayTroubleCode();
    if (m_display.empty()) {
        char buf[16];
        // Code 0x1234 becomes "001234"; the digits are ASCII, so widening each char gives valid
        // UTF-16.
        std::snprintf(buf, sizeof buf, "%06X", m_code);
        m_display.assign(buf, buf + std::char_traits<char>::length(buf));
    }
    if (OmxDtcTextPtr text = d->getText()) m_text = text->getContent();
}
