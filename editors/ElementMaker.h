// A creator for fields whose element is absent: the fields show what ODX reads while it is absent,
// and the first input makes it.
#pragma once

#include <functional>
#include <utility>

#include "editors/DbControl.h"

class CElementMaker : public CVDlgCtrlParent {
public:
    CElementMaker() = default;
    explicit CElementMaker(std::function<ODBObjectPtr()> make) : m_make(std::move(make)) {}
    void setMake(std::function<ODBObjectPtr()> make) { m_make = std::move(make); }
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl*) override {
        out = m_make ? m_make() : ODBObjectPtr();
        return out;
    }

private:
    std::function<ODBObjectPtr()> m_make;
};
