// The shell with one open database in the Expert-View, and the frame's parts.
#pragma once

#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/resources/resource.h"
#include "hub/OutputView.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "tests/app/shell_fixture.h"

namespace evtest {

using kelmot::test::PromptScript;
using kelmot::test::pump;
using shelltest::cs;

inline CExpertViewFrame* frameOf(CKelEdiXDoc* doc) {
    return doc ? dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame()) : nullptr;
}

using kelmot::test::u8;

// A diagnostic service in a layer.
inline OmxDiagServicePtr addService(ODBObject* layer, const char16_t* name) {
    OmxDiagServicePtr s(static_cast<OmxDiagService*>(static_cast<OmxDiagLayer*>(layer)->appendDiagComms(14).get()));
    s->setShortName(name);
    return s;
}

class ExpertView : public shelltest::ShellWithDocument {
protected:
    CExpertViewFrame* evFrame() const { return frameOf(doc); }
    // Another database in the Expert-View (or, with view 1, in the ECU-View).
    CKelEdiXDoc* openAnother(const char* name, int view = 0) {
        // The ECU-View shows a base variant: its database has one.
        if (view == 1) {
            shelltest::makeEcuDatabase(path(name));
            setShowSwitchDlgAlways(0);
        }
        else shelltest::makeDatabase(path(name));
        app_->m_requestedView = view;
        auto* other = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path(name)), false));
        pump();
        return other;
    }
public:
    // Writes the database as checked, so that closing asks nothing.
    static void save(CKelEdiXDoc* d) {
        ODB* db = d->getDbManager()->getDatabase();
        db->commit(true);
        d->getDbManager()->getDatabaseRoot()->setConsistencyState(0);
        db->write();
        d->SetModifiedFlag(FALSE);
    }

protected:
    // The frame becomes the active one, as a click into it makes it.
    static void focusFrame(CMDIChildWnd* f) {
        f->MDIActivate();
        f->SendMessage(WM_SETFOCUS);
        pump();
    }
    // Sends a command to the frame as a menu would.
    void command(CFrameWnd* f, UINT id) { f->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
};

}  // namespace evtest

namespace evtest {

// The state a command's update handler gives it through the frame's routing: 1 enabled,
// 0 disabled, -1 no handler answered.
inline int commandState(CCmdTarget* target, UINT id) {
    struct Probe : CCmdUI {
        int enabled = -1;
        void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    } probe;
    probe.m_nID = id;
    target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
}

}  // namespace evtest
