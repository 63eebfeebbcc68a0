// The link of an A-block's file: to an ODX document of the database or to an external path, kept
// in .qyd files (also in those written before the document link existed) and undone like any change.
#include "support.h"
#include "tests/support/testdata.h"

#include "platform/orvadb/file_proxy.h"

using namespace odbtest;

namespace {

std::filesystem::path dataDir() { return kelmot::test::sourceDir() / "tests/platform/orvadb/data"; }

// The file of A-block `index` of the first catalog.
OmxFilePtr fileOf(ODB* db, uint32_t index) {
    OmxCatalogPtr catalog = db->getRoot()->getCatalogs(0);
    if (!catalog || index >= catalog->getAblocksCount()) return {};
    return catalog->getAblocks(index)->getFiles(0);
}

}  // namespace

// The fixture holds, from before the document link: DLC (ID.DLC), an A-block AB_DLC whose FILE
// DLC.odx-d is internal (1), and an A-block Job_jar whose FILE is external (2) with its path.
TEST(FileProxy, AFileOfTheModelBeforeTheDocumentLinkOpensAndTakesTheLink) {
    TempDir tmp;
    const std::u16string path = tmp.file("before.qyd");
    std::filesystem::copy_file(dataDir() / "file_links_before_document_link.qyd", u8(path));
    {
        ODB* db = openKelmotDb(path.c_str(), false);
        ASSERT_TRUE(db) << getLastKelmotDbError();
        OmxFilePtr internal = fileOf(db, 0), external = fileOf(db, 1);
        ASSERT_TRUE(internal && external);
        EXPECT_EQ(u8(internal->getContent()), "DLC.odx-d");
        EXPECT_EQ(u8(internal->getMimeType()), "application/x-asam.odx.odx-d");
        EXPECT_EQ(u8(internal->getCreator()), "Someone");
        EXPECT_EQ(u8(internal->getCreationDate()), "2026-01-02T03:04:05");
        EXPECT_EQ(internal->getProxyState(), eOmxFileLink_Internal);
        EXPECT_FALSE(isExternalFile(*internal));
        EXPECT_FALSE(internal->hasDocumentRef());
        EXPECT_EQ(u8(external->getContent()), "..\\java\\Job.jar");
        EXPECT_TRUE(isExternalFile(*external));
        EXPECT_EQ(u8(external->getStoredPath()), "C:\\proj\\java\\Job.jar");

        OmxDiagLayerContainerPtr dlc = db->getRoot()->getDiagLayerContainers(0);
        ASSERT_TRUE(internal->setDocumentRefTarget(dlc.object()));
        EXPECT_EQ(internal->getDocumentRef()->getKind(), uint32_t(ODBReference::OdxLink));
        EXPECT_EQ(internal->getDocumentRefTarget().get(), dlc.object());
        external->setProxyState(eOmxFileLink_None);
        external->setStoredPath(u"");
        db->commit(true);
        ASSERT_TRUE(db->write(nullptr));   // an older file is rewritten whole
        db->close(false);
        db->release();
    }
    ODB* db = openKelmotDb(path.c_str(), true);
    ASSERT_TRUE(db) << getLastKelmotDbError();
    OmxFilePtr internal = fileOf(db, 0), external = fileOf(db, 1);
    ASSERT_TRUE(internal && external);
    EXPECT_EQ(internal->getDocumentRefTarget().get(), db->getRoot()->getDiagLayerContainers(0).object());
    EXPECT_EQ(u8(internal->getContent()), "DLC.odx-d");
    EXPECT_EQ(u8(internal->getCreator()), "Someone");
    EXPECT_EQ(external->getProxyState(), eOmxFileLink_None);
    EXPECT_FALSE(isExternalFile(*external));
    EXPECT_TRUE(external->hasStoredPath());
    EXPECT_EQ(u8(external->getStoredPath()), "");
    EXPECT_EQ(u8(external->getContent()), "..\\java\\Job.jar");
    db->close(false);
    db->release();
}

TEST(FileProxy, TheDocumentLinkResolvesAmongDocumentsOfOneIdAndUndoes) {
    TempDir tmp;
    const std::u16string path = tmp.file("links.qyd");
    ODB* db = createKelmotDb(path.c_str());
    ASSERT_TRUE(db);
    OmxKelmotDbPtr root = db->getRoot();
    // two documents of one ODX ID: the link tells them apart by the document's name
    OmxComparamSubsetPtr first = root->appendComparamSubsets(), second = root->appendComparamSubsets();
    first->setShortName(u"CS_A");
    second->setShortName(u"CS_B");
    first->setOdxId(u"ID.CS");
    second->setOdxId(u"ID.CS");
    OmxFilePtr file = root->appendCatalogs()->appendAblocks()->appendFiles();
    db->commit(true);

    ASSERT_TRUE(file->setDocumentRefTarget(second.object()));
    file->setProxyState(eOmxFileLink_Internal);
    db->commit(true);
    EXPECT_EQ(file->getDocumentRefTarget().get(), second.object());
    ASSERT_TRUE(db->write(nullptr));
    db->undo();
    EXPECT_FALSE(file->getDocumentRefTarget());
    EXPECT_EQ(file->getProxyState(), eOmxFileLink_None);
    db->redo();
    EXPECT_EQ(file->getDocumentRefTarget().get(), second.object());

    // a document without an ODX ID (as a file may leave it out) cannot be linked
    OmxFlashPtr unnamed = root->appendFlashs();
    unnamed->removeOdxId();
    EXPECT_FALSE(file->setDocumentRefTarget(unnamed.object()));
    EXPECT_EQ(file->getDocumentRefTarget().get(), second.object());
    db->close(false);
    db->release();

    db = openKelmotDb(path.c_str(), true);
    ASSERT_TRUE(db);
    OmxFilePtr reopened = fileOf(db, 0);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getDocumentRefTarget().get(), db->getRoot()->getComparamSubsets(1).object());
    db->close(false);
    db->release();
}
