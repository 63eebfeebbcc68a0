// The node record of every tree item.
#pragma once

#include <cstdint>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

class CItemInfo {
public:
    explicit CItemInfo(int kind = 0) : m_kind(kind) {}
    // A DbManager that stored this record forgets it.
    ~CItemInfo();
    CItemInfo(const CItemInfo&) = delete;
    CItemInfo& operator=(const CItemInfo&) = delete;

    ODBObject* getObject() const { return m_object.get(); }
    void setObject(ODBObject* object) { m_object = object; }

    bool m_mark = false;
    int m_kind = 0;
    DbObjectClass m_childClass = 0;
    CString m_caption;
    uint32_t m_flags = 0;        // 0x10 New enabled, 0x200 Delete disabled
    int m_layerState = -1;
    int m_index = 0;
    ODBObjectPtr m_object;
};
