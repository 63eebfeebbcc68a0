// The runtime DTC objects of DTCs of the database.
#pragma once

#include "platform/bramkit/JqvObject.h"
#include "platform/orvadb/types.h"
#include "platform/tekrun/TekrunDiagTroubleCode.h"

class QuenlorDiagTroubleCode : public TekrunDiagTroubleCode, public JqvObjectImpl {
public:
    // The DTC object of a database DTC, with one reference for the caller; null for an object
    // that is no DTC.
    static TekrunDiagTroubleCode* createDbDiagTroubleCodeInstance(ODBObject* dtc);

    uint32_t getTroubleCode() const override { return m_code; }
    // The display code of the database, else the trouble code in six hexadecimal digits.
    std::u16string getDisplayTroubleCode() const override { return m_display; }
    std::u16string getText() const override { return m_text; }
    uint32_t getLevel() const { return m_level; }
    // The database DTC it stands for (one reference held).
    ODBObject* getDbObject() const { return m_dtc.get(); }

private:
    explicit QuenlorDiagTroubleCode(ODBObject* dtc);
    ODBObjectPtr m_dtc;
    uint32_t m_code = 0;
    uint32_t m_level = 0;
    std::u16string m_display, m_text;
};
