// The node record and the element image lists.
#include <gtest/gtest.h>

#include <stdexcept>

#include "navigators/ElementImages.h"
#include "hub/ItemInfo.h"
#include "nav_fixture.h"

using namespace navtest;

TEST_F(Navigators, ItemInfoConstructorsTakeOneReferenceAndReleaseItWithTheRecord) {
    OmxKelmotDbPtr r = root();
    OmxFlashPtr flash = r->appendFlashs();
    flash->setShortName(u"FL");
    const uint32_t before = flash->getRefCount();
    struct Case { int kind; const char* text; int childClass; bool holds; };
    {
        // One record per constructor. Without a caption the text falls back to the object's short
        // name: c shows "Cap" although its object is named FL, while d shows "FL".
        CItemInfo a(flash.get()), b(5), c(270, CString(u"Cap"), flash.get()), d(273, DbObjectClass(110), flash.get()), e;
        const Case expect[] = {{1, "FL", 0, true}, {5, "", 0, false}, {270, "Cap", 0, true}, {273, "FL", 110, true}, {0, "", 0, false}};
        CItemInfo* records[] = {&a, &b, &c, &d, &e};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(static_cast<int>(records[i]->kind), expect[i].kind);
            EXPECT_EQ(u8(records[i]->getText()), expect[i].text);
            EXPECT_EQ(records[i]->childClassId, expect[i].childClass);
            EXPECT_EQ(records[i]->getObject() != nullptr, expect[i].holds);
            EXPECT_EQ(records[i]->getIndex(), -1);
            EXPECT_EQ(records[i]->flags, 0u);
            EXPECT_FALSE(records[i]->treatAsDefined);
        }
        // a, c and d each hold the flash once; b and e have no object and add nothing.
        EXPECT_EQ(flash->getRefCount(), before + 3);
        DbObjectClass cls = 7;
        EXPECT_FALSE(d.getChildClassId(cls));   // an object node's child class is not valid
        // The stored class 110 stays as it was; the category flag alone decides whether the getter
        // hands it out.
        d.flags |= CItemInfo::kCategory;
        EXPECT_TRUE(d.getChildClassId(cls));
        EXPECT_EQ(cls, 110);
    }
    // The block's end destroyed the five records, so a higher count here would mean that one kept
    // its reference.
    EXPECT_EQ(flash->getRefCount(), before);
    // A null object still gives kind 1, as a real object does in record a, with an empty text.
    CItemInfo none(static_cast<ODBObject*>(nullptr));
    EXPECT_EQ(none.kind, 1u);
    EXPECT_TRUE(none.getText().IsEmpty());
}

TEST(ItemInfo, SubItemTextsGrowAndRefuseIndicesOutsideAndValueListsStayAlive) {
    auto* info = new CItemInfo;
    info->addSubItemText(u"a");
    // Writing past the end fills the gap: with only index 0 present, setting index 3 makes four
    // texts, 1 and 2 empty.
    info->setSubItemText(3, u"d");
    ASSERT_EQ(info->getSubItemCount(), 4);
    CString s;
    info->getSubItemText(s, 3);
    EXPECT_EQ(u8(s), "d");
    info->getSubItemText(s, 1);
    EXPECT_TRUE(s.IsEmpty());
    // Reading does not grow the list as writing does: the valid range is 0 to count minus 1, so -1
    // and 4 both throw.
    EXPECT_THROW(info->getSubItemText(s, -1), std::logic_error);
    EXPECT_THROW(info->getSubItemText(s, 4), std::logic_error);
    // Preset to 9 so that the 0 below proves that a failed lookup writes its result too.
    CItemInfo::CONTROLTYPE type = 9;
    EXPECT_FALSE(info->getControlType(2, type));
    EXPECT_EQ(type, 0);
    info->controlTypes[2] = 3;
    EXPECT_TRUE(info->getControlType(2, type));
    EXPECT_EQ(type, 3);
    CStringList values;
    values.AddTail(u"x");
    info->valueLists[1] = &values;
    CItemInfo* base = info;
    delete base;   // virtual destructor; the list is not the record's
    EXPECT_EQ(values.GetCount(), 1);
}

TEST(ElementImages, ListsHoldTheIconsInTheirOrderAndClassesMapToTheirIcons) {
    freeElementImageLists();
    CImageList* images = getElementImageList();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 136);
    EXPECT_EQ(getElementStateImageList()->GetImageCount(), 136);
    EXPECT_EQ(getIconImageIndex(100), 0);
    EXPECT_EQ(getIconImageIndex(362), 20);   // between 306 and 307
    EXPECT_EQ(getIconImageIndex(1419), 135);
    EXPECT_EQ(getIconImageIndex(4242), 0);   // unknown: entered with 0
    struct Case { DbObjectClass cls; int icon; };
    // iconOf turns the image index back into an icon number, so the table does not depend on the
    // icons' positions in the list.
    for (Case c : {Case{12, 507}, Case{331, 507}, Case{328, 306}, Case{332, 306}, Case{21, 321}, Case{100, 321},
                   Case{15, 320}, Case{167, 320}, Case{14, 315}})
        EXPECT_EQ(iconOf(getElementImageIndex(c.cls)), c.icon) << c.cls;
    EXPECT_EQ(getElementImageIndex(40), 0);
    EXPECT_EQ(getElementImageIndex(0), 0);
    // After a release the next request must build the full list again with the same positions.
    freeElementImageLists();
    CImageList* again = getElementImageList();
    EXPECT_EQ(again->GetImageCount(), 136);
    EXPECT_EQ(getIconImageIndex(1419), 135);
}

TEST_F(Navigators, TreeInsertRecordCarriesTheShortNameAndTheClassImage) {
    OmxComparamSpecPtr spec = root()->appendComparamSpecs();
    spec->setShortName(u"CPS");
    TVINSERTSTRUCT rec;
    makeTreeInsertItem(rec, ODBObjectPtr(spec.get()), 77, TVI_ROOT);
    EXPECT_EQ(rec.hInsertAfter, TVI_SORT);
    EXPECT_EQ(CString(rec.item.pszText), CString(u"CPS"));
    EXPECT_EQ(iconOf(rec.item.iImage), 507);
    EXPECT_EQ(rec.item.lParam, 77);
    OmxParentRefPtr unnamed;   // an object without a named-element view
    OmxFlashPtr flash = root()->appendFlashs();
    ODBObject* mem = flash->appendEcuMems().get();
    ODBObject* memPart = static_cast<OmxEcuMem*>(mem)->getOrCreateMem().get();
    // An object without a short name must still give a usable record, with an empty text.
    makeTreeInsertItem(rec, ODBObjectPtr(memPart), 0, TVI_ROOT);
    EXPECT_EQ(CString(rec.item.pszText), CString(u""));
}
