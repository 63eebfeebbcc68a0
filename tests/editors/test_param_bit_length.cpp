// The "Length [Bit]" field of the parameter lists: the bit length a parameter's coding gives, in
// the edit's presentation, never written back.
#include "editor_fixture.h"
#include "editors/numeric/ParamBitLengthUnsignedEdit.h"
#include "platform/orvadb/omx.h"

using namespace edtest;

namespace parambitlength {

// The short name is what a reference by name is resolved with, and the bit length is the number
// the field is expected to show.
OmxDataObjectPropPtr dopWithBits(OmxDiagDataDictionarySpecPtr dd, const char16_t* name, uint32_t bits) {
    OmxDataObjectPropPtr dop = dd->appendDataObjectProps();
    dop->setShortName(name);
    dop->getOrCreateDiagCodedType()->setBitLength(bits);
    return dop;
}

}  // namespace parambitlength

using namespace parambitlength;

TEST_F(Bench, TheBitLengthOfAParameterComesFromItsCodingInTheEditsPresentation) {
    // Sixteen reads differently in each presentation, 10, 10000 and 16, so a mix-up between them
    // cannot go unnoticed.
    OmxDataObjectPropPtr sixteen = dopWithBits(dds, u"D16", 16);
    // A DOP of the same name further up is not looked at.
    OmxBaseVariantPtr parentLayer = container->appendBaseVariants();
    parentLayer->setShortName(u"PARENT");
    dopWithBits(parentLayer->getOrCreateDiagDataDictionarySpec(), u"ONLY_ABOVE", 8);
    OmxRequestPtr request = variant->appendRequests();
    request->setShortName(u"RQ");
    // The class number selects the kind of parameter. In this test those made with 72 carry their
    // own coded type, and those made with 73 get their coding through a DOP.
    auto param = [&](DbObjectClass cls, const char16_t* name) {
        OmxParamPtr p = request->appendParams(cls);
        p->setShortName(name);
        return p;
    };
    OmxParamPtr codedConst = param(72, u"CC");
    codedConst->getOrCreateDiagCodedType()->setBitLength(16);
    OmxParamPtr byReference = param(73, u"BY_REF");
    byReference->setDopRefTarget(sixteen.get());
    OmxParamPtr byName = param(73, u"BY_NAME");
    // Here only the short name is set, so the DOP has to be looked up in the data dictionary of
    // the layer that holds the request.
    byName->getDopRef()->setSnRef(u"D16");
    OmxParamPtr notInLayer = param(73, u"NOT_HERE");
    notInLayer->getDopRef()->setSnRef(u"ONLY_ABOVE");
    OmxParamPtr noDop = param(73, u"NO_DOP");
    OmxParamPtr reserved = param(74, u"RESERVED");
    // The parameter has a bit length of its own, yet "n.a." is expected: only a coding counts, not
    // this attribute.
    reserved->setBitLength(16);
    OmxParamPtr noCoding = param(72, u"CC_BARE");
    noCoding->removeDiagCodedType();   // as read from a file that lacks it
    // Committing the set-up leaves nothing pending, so a change found at the end could only come
    // from the field.
    db()->commit(true);
    struct Row {
        const char* name;
        ODBObject* param;
        const char* hex;
        const char* bin;
        const char* other;
    };
    // No parameter gives an empty text, while a parameter whose length cannot be determined gives
    // "n.a.".
    const Row rows[] = {
        {"its own coded type", codedConst.get(), "10", "10000", "16"},
        {"the DOP it refers to", byReference.get(), "10", "10000", "16"},
        {"a short name found in the nearest layer", byName.get(), "10", "10000", "16"},
        {"a short name only further up", notInLayer.get(), "n.a.", "n.a.", "n.a."},
        {"no DOP at all", noDop.get(), "n.a.", "n.a.", "n.a."},
        {"another kind of parameter", reserved.get(), "n.a.", "n.a.", "n.a."},
        {"its own coding missing", noCoding.get(), "n.a.", "n.a.", "n.a."},
        {"no parameter", nullptr, "", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(u8(CParamBitLengthUnsignedEdit::formatBitLength(r.param, e_JQVHex)), r.hex);
        EXPECT_EQ(u8(CParamBitLengthUnsignedEdit::formatBitLength(r.param, e_JQVBin)), r.bin);
        EXPECT_EQ(u8(CParamBitLengthUnsignedEdit::formatBitLength(r.param, e_JQVDec)), r.other);
    }
    // Bound: shown in the presentation; typing changes nothing in the model.
    CParamBitLengthUnsignedEdit field;
    field.SetPresentationHandling(true, e_JQVHex);
    ASSERT_TRUE(field.SubclassDlgItem(IDC_EDIT1, &host));
    field.bind(byReference.get(), nullptr);
    EXPECT_EQ(u8(text(IDC_EDIT1)), "10");
    // The undo count is taken just before typing, so even a write that was committed at once would
    // show up.
    const uint32_t undo = db()->getUndoCount();
    setText(field, u"20");
    leave(field);
    // The length belongs to the DOP, which other parameters can refer to, so a write through this
    // field would change their length as well.
    EXPECT_EQ(sixteen->getDiagCodedType()->getBitLength(), 16u);
    EXPECT_EQ(db()->getUndoCount(), undo);
    EXPECT_FALSE(db()->hasPendingChanges());
    CString cell;
    field.formatValue(codedConst.get(), cell);
    EXPECT_EQ(u8(cell), "10");
    // A layer is no parameter, so the cell is emptied and does not read "n.a.".
    field.formatValue(variant.get(), cell);
    EXPECT_EQ(u8(cell), "");
    field.UnsubclassWindow();
}
