// What the element-properties window is given for an element: its documentation holders and
// its tabs, read from the element alone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialogs/admin/AtomDocuDlg.h"
#include "dialogs/admin/DocumentationCollector.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace {

// A new child of class cls in the first member of owner that holds it.
ODBObjectPtr add(ODBObject* owner, DbObjectClass cls) {
  const orvadb::ClassMeta* c = orvadb::classMeta(cls);
  // Members without an item class are skipped, and a member declared for a base class also accepts
  // the derived cls. If none fits, the test is marked as failed and an empty pointer is returned.
  for (const orvadb::MemberMeta* m : owner->getClassMeta()->objectMembers)
    if (m->itemClass && c->isA(m->itemClass)) return orvadb::createObject(owner, m, cls);
  ADD_FAILURE() << owner->getClassMeta()->name << " holds no class " << cls;
  return {};
}

// A database of its own for each instance. Declare it before the objects made in it, so that they
// are destroyed first and the release comes last.
struct Db {
  ODB* db = createKelmotDb(nullptr);
  ~Db() { db->release(); }
  ODBObjectPtr make(DbObjectClass cls, int companyDatas, int sdgs, bool adminData) {
    // Detached means the element has no parent, so whatever is collected can come only from the
    // element itself.
    ODBObjectPtr o = orvadb::createDetached(db, cls);
    // The digit records the order of creation, CD0, CD1 and so on, which the test compares with
    // the array index. It works for fewer than ten children.
    for (int i = 0; i < companyDatas; ++i) add(o.get(), eOmxClass_CompanyData)->setShortName(u"CD" + MString(1, u'0' + i));
    for (int i = 0; i < sdgs; ++i) OmxSdgPtr(add(o.get(), eOmxClass_Sdg))->setSi(u"S" + MString(1, u'0' + i));
    if (adminData) add(o.get(), eOmxClass_AdminData);
    return o;
  }
};

std::vector<int> tabs(ODBObject* o) {
  TabItemList items;
  CAtomDocuDlg::collectTabItems(o, items);
  std::vector<int> out;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    out.push_back(items[i]);
    // The list may hold older entries behind its end mark, so reading stops at the first -1, which
    // is kept in the result.
    if (items[i] == -1) break;
  }
  return out;
}

}  // namespace

TEST(DocumentationCollector, HoldersAndTabsByClass) {
  struct Case {
    const char* name;
    DbObjectClass cls;
    int companyDatas, sdgs;
    bool adminData;
    bool result;
    size_t expectCompany, expectSdgs;
    bool expectAdmin;
    // Expected tabs including the closing -1. An element without any tab of its own gives 0 before
    // it.
    std::vector<int> tabs;
  } cases[] = {
      {"ECU variant", 49, 2, 3, true, true, 2, 3, true, {1, 2, 3, -1}},
      {"REQUEST without documentation", 6, 0, 0, false, true, 0, 0, false, {1, 3, -1}},
      {"diagnostic layer container", 23, 1, 1, true, true, 1, 1, true, {1, 2, 3, -1}},
      {"PDX catalog", 196, 2, 0, true, true, 2, 0, true, {1, 2, -1}},
      {"DTC: its SDGs only", 100, 0, 2, false, true, 0, 2, false, {3, -1}},
      {"function node without its SDG", 382, 0, 0, true, true, 0, 0, true, {1, 3, -1}},
      {"function node with its SDG", 382, 0, 1, false, true, 0, 1, false, {1, 3, -1}},
      {"a PARAM kind", 73, 0, 1, false, true, 0, 1, false, {3, -1}},
      {"FUNCT-CLASS: admin data only", 8, 0, 0, true, true, 0, 0, true, {1, -1}},
      {"UNIT: no documentation", 18, 0, 0, false, false, 0, 0, false, {0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Db d;
    ODBObjectPtr o = d.make(c.cls, c.companyDatas, c.sdgs, c.adminData);
    ASSERT_TRUE(o);
    OmxAdminDataPtr admin;
    CompanyDataArray companies;
    SdgArray sdgs;
    ProjectInfoArray infos;
    // a second collection first lets go of everything of the first
    ODBObjectPtr previous = d.make(49, 1, 1, true);
    collectDocumentationItems(previous.get(), admin, companies, sdgs, infos);
    // Shows that the first collection really filled the outputs; otherwise the empty results
    // expected below would hold without any clearing.
    ASSERT_TRUE(admin);
    EXPECT_EQ(collectDocumentationItems(o.get(), admin, companies, sdgs, infos), c.result);
    EXPECT_EQ(static_cast<size_t>(companies.GetSize()), c.expectCompany);
    EXPECT_EQ(static_cast<size_t>(sdgs.GetSize()), c.expectSdgs);
    EXPECT_EQ(static_cast<bool>(admin), c.expectAdmin);
    // None of these classes yields project infos.
    EXPECT_EQ(infos.GetSize(), 0);
    for (INT_PTR i = 0; i < companies.GetSize(); ++i) {
      ASSERT_TRUE(companies[i]);
      // The parent tells this element's company datas from those of the previous one, which carry
      // the same names.
      EXPECT_EQ(companies[i]->getParent(), o.get());
      EXPECT_EQ(companies[i]->getShortName(), u"CD" + MString(1, u'0' + i));   // model order
    }
    for (INT_PTR i = 0; i < sdgs.GetSize(); ++i) {
      ASSERT_TRUE(sdgs[i]);
      EXPECT_EQ(sdgs[i]->getParent(), o.get());
      EXPECT_EQ(sdgs[i]->getSi(), u"S" + MString(1, u'0' + i));
    }
    EXPECT_EQ(tabs(o.get()), c.tabs);
  }
}

TEST(DocumentationCollector, NullElementAndTheTabListItOverwrites) {
  OmxAdminDataPtr admin;
  CompanyDataArray companies;
  SdgArray sdgs;
  ProjectInfoArray infos;
  // No element counts as success with nothing collected, unlike the UNIT above, which answers
  // false. The tab list is the same for both.
  EXPECT_TRUE(collectDocumentationItems(nullptr, admin, companies, sdgs, infos));
  EXPECT_FALSE(admin);
  EXPECT_EQ(tabs(nullptr), (std::vector<int>{0, -1}));

  // a longer list is overwritten from its start; what stands behind the final -1 stays
  Db d;
  ODBObjectPtr dtc = d.make(100, 0, 1, false);
  TabItemList items;
  for (int v : {1, 2, 3, 4, 2}) items.Add(static_cast<eTabItem>(v));
  // The DTC yields 3 and -1, so 1, 2, 3, 4, 2 becomes 3, -1, 3, 4, 2. The size stays 5, and a
  // reader has to stop at the -1 instead of trusting the size.
  CAtomDocuDlg::collectTabItems(dtc.get(), items);
  ASSERT_EQ(items.GetSize(), 5);
  EXPECT_EQ(items[0], 3);
  EXPECT_EQ(items[1], -1);
  EXPECT_EQ(items[2], 3);
  EXPECT_EQ(items[4], 2);
}
