// Shared pieces of the list tests: a database on a temporary file, a host window with a list.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appconfig/settings.h"
#include "hub/DbClipboard.h"
#include "hub/DbManager.h"
#include "lists/EditListControl.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

namespace liststest {

using kelmot::test::u8;

struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        char tmpl[] = "/tmp/kelmot_lists_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    CString file(const char* n) const { return CString((dir / n).string().c_str()); }
};

// The application object: the profile that lists keep their layouts in.
struct TestApp : CWinApp {
    TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

// The object clipboard as the lists use it: copies kept by reference, pastes recorded with the
// manager's reference mode at that moment.
struct TestClipboard : DbClipboard {
    std::vector<ODBObjectPtr> items;
    std::vector<int> referenceModeAtPaste;
    bool copy(ODBObject* object, bool append) override {
        if (!append) items.clear();
        items.push_back(object);
        return true;
    }
    void paste(DbManager& manager) override { referenceModeAtPaste.push_back(manager.pasteAsReference); }
    int getCount() const override { return static_cast<int>(items.size()); }
    ODBObject* getItem(int index) const override {
        return index >= 0 && index < getCount() ? items[static_cast<size_t>(index)].get() : nullptr;
    }
};

// A database with one base variant whose dictionary holds a DTC-DOP and a TEXTTABLE DOP.
struct Model {
    TestApp app;
    TempDir tmp;
    TestClipboard clipboard;
    DbManager manager{&clipboard};
    OmxBaseVariantPtr layer;
    OmxDtcDopPtr dtcDop;
    OmxDataObjectPropPtr textTable;

    Model() {
        EXPECT_TRUE(manager.openDatabase(tmp.file("lists.qyd"), false));
        OmxKelmotDbPtr root = manager.getDatabaseRoot();
        OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
        container->setShortName(u"Container");
        layer = container->appendBaseVariants();
        layer->setShortName(u"Base");
        OmxDiagDataDictionarySpecPtr dict = layer->getOrCreateDiagDataDictionarySpec();
        dtcDop = dict->appendDtcDops();
        dtcDop->setShortName(u"DtcDop");
        dtcDop->getOrCreateDtcs();
        textTable = dict->appendDataObjectProps();
        textTable->setShortName(u"TextTable");
        manager.getDatabase()->commit(true);
    }
    ~Model() { manager.closeDatabase(true, false); }

    OmxDtcPtr addDtc(const char16_t* name, uint32_t code) {
        OmxDtcPtr dtc = dtcDop->getDtcs()->appendDtcs();
        dtc->setShortName(name);
        dtc->setTroubleCode(code);
        return dtc;
    }
};

// A top-level window with one editable list (owner drawn report list, control id 1001).
class Host : public CWnd {
public:
    Host() { CreateEx(0, nullptr, u"host", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 640, 400), nullptr, 0); }
};

template <class List = CEditListControl>
struct ListHost {
    Host host;
    List list;
    explicit ListHost(const CRect& rect = CRect(0, 0, 600, 360)) {
        list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, rect, &host, 1001);
    }
};

// Forgets the saved layout of a list name (the profile lives on between test runs).
inline void clearLayout(const char16_t* name) {
    setListColumInfo(name, u"");
    setListOrderArray(name, u"");
    setListFontInfo(name, u"");
    setListFontFace(name, u"");
    setListLastSortCol(name, 0);
}

inline ColumnDescriptor column(int id, int type, const char16_t* title, bool readOnly = false) {
    ColumnDescriptor d;
    d.columnId = id;
    d.type = type;
    d.title = title;
    d.readOnly = readOnly;
    return d;
}

inline std::vector<std::string> columnTexts(CEditListControl& list, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(u8(list.GetItemText(r, column)));
    return out;
}

}  // namespace liststest
