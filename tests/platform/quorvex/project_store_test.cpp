// The projects of a projects folder: made with their database, renamed with it, removed whole;
// names that would leave the folder or meet another project are refused and change nothing.
#include "platform/orvadb/orvadb.h"
#include "platform/quorvex/ProjectStore.h"

namespace {

namespace fs = std::filesystem;

// Tests share no store object, only the folder on disk: each store() call builds a new
// ProjectStore on the same path, so a step sees what an earlier one left there.
struct Projects : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quorvex_XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The store's folder lies one level below dir, which leaves room beside it for folders that a
    // name with ".." could reach.
    quorvex::ProjectStore store() const { return quorvex::ProjectStore((dir / "projects").string()); }
    // Everything below the folder, so that a refused step can be seen to change nothing.
    std::set<std::string> tree() const {
        // Directory iteration has no fixed order; the sorted set makes two snapshots comparable.
        // It holds relative paths only, so a changed file content would not show.
        std::set<std::string> entries;
        for (const auto& e : fs::recursive_directory_iterator(dir)) entries.insert(fs::relative(e.path(), dir).string());
        return entries;
    }
};

TEST_F(Projects, AProjectIsMadeWithItsDatabaseRenamedWithItAndRemovedWhole) {
    std::string error;
    ASSERT_TRUE(store().make("Brake", error)) << error;
    ASSERT_TRUE(store().make("abs", error)) << error;
    // Made in the other order, and byte order would put "Brake" first ('B' is 66, 'a' is 97): the
    // list is expected sorted without regard to case.
    EXPECT_EQ(store().list(), (std::vector<std::string>{"abs", "Brake"}));
    const fs::path db = dir / "projects" / "Brake" / "db" / "Brake.qyd";
    EXPECT_EQ(store().databasePath("Brake"), db.string());
    ODB* opened = openKelmotDb(db.u16string().c_str(), true);
    ASSERT_TRUE(opened) << "a Kelmot database";
    // Let go before the rename below, since a database held open makes rename and remove fail.
    opened->release();
    EXPECT_TRUE(fs::exists(dir / "projects" / "Brake" / "JqvProject.xprj"));

    // A journal of a cut-off save goes with its database.
    std::ofstream(dir / "projects" / "Brake" / "db" / "Brake.qyd-journal") << "pages";
    // Unlike the database and its journal, a file not named after the project moves with the
    // folder but keeps its own name.
    std::ofstream(dir / "projects" / "Brake" / "db" / "notes.txt") << "mine";
    ASSERT_TRUE(store().rename("Brake", "Brake two", error)) << error;
    const fs::path renamed = dir / "projects" / "Brake two" / "db";
    EXPECT_TRUE(fs::exists(renamed / "Brake two.qyd"));
    EXPECT_TRUE(fs::exists(renamed / "Brake two.qyd-journal"));
    EXPECT_TRUE(fs::exists(renamed / "notes.txt"));
    EXPECT_FALSE(fs::exists(dir / "projects" / "Brake"));
    std::ifstream file(dir / "projects" / "Brake two" / "JqvProject.xprj");
    std::string content((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(content.find("NAME=\"Brake two\""), std::string::npos) << content;
    EXPECT_NE(content.find("OPTION=\"32769\""), std::string::npos) << content;
    // Only the case of its own name.
    ASSERT_TRUE(store().rename("abs", "ABS", error)) << error;
    EXPECT_EQ(store().list(), (std::vector<std::string>{"ABS", "Brake two"}));

    ASSERT_TRUE(store().remove("Brake two", error)) << error;
    EXPECT_EQ(store().list(), (std::vector<std::string>{"ABS"}));
    EXPECT_FALSE(fs::exists(dir / "projects" / "Brake two"));
}

// One refused step; message is only a part of the expected error text, looked up with find.
struct Refused {
    const char* what;
    char step;            // m make, r rename "Brake" to it, x remove it
    const char* name;
    const char* message;
};

TEST_F(Projects, NamesThatLeaveTheFolderOrMeetAnotherProjectChangeNothing) {
    std::string error;
    ASSERT_TRUE(store().make("Brake", error)) << error;
    ASSERT_TRUE(store().make("Gearbox", error)) << error;
    // The folder really exists, so "../outside", which from projects leads to dir/outside, has a
    // target that a wrong rename or remove could touch.
    fs::create_directories(dir / "outside");
    const Refused cases[] = {
        {"empty", 'm', "", "Empty project name"},
        {"blank", 'r', "   ", "Empty project name"},
        {"a slash", 'm', "a/b", "not a valid folder name"},
        {"a backslash", 'r', "a\\b", "not a valid folder name"},
        {"up", 'm', "..", "not a valid folder name"},
        {"up into another folder", 'r', "../outside", "not a valid folder name"},
        {"here", 'm', ".", "not a valid folder name"},
        {"a control character", 'm', "a\tb", "not a valid folder name"},
        {"an existing project", 'm', "Gearbox", "already in use"},
        {"an existing project in other case", 'r', "gearbox", "already in use"},
        {"no such project to remove", 'x', "Clutch", "There is no project"},
        {"no project to remove outside", 'x', "../outside", "There is no project"},
    };
    // One snapshot serves all cases, as none may change anything; the rename cases also count on
    // "Brake" still being there.
    const auto before = tree();
    for (const Refused& c : cases) {
        bool done = c.step == 'm'   ? store().make(c.name, error)
                    : c.step == 'r' ? store().rename("Brake", c.name, error)
                                    : store().remove(c.name, error);
        EXPECT_FALSE(done) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(tree(), before) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(dir / "outside"));
}

TEST_F(Projects, ADatabaseHeldOpenIsNeitherRenamedNorRemoved) {
    std::string error;
    ASSERT_TRUE(store().make("Brake", error)) << error;
    ODB* held = openKelmotDb(fs::path(store().databasePath("Brake")).u16string().c_str(), false);
    ASSERT_TRUE(held);
    // "Clutch" is a valid and free name, so the open database is what stands in the way.
    EXPECT_FALSE(store().rename("Brake", "Clutch", error));
    EXPECT_NE(error.find("is in use"), std::string::npos) << error;
    EXPECT_FALSE(store().remove("Brake", error));
    EXPECT_NE(error.find("is in use"), std::string::npos) << error;
    EXPECT_EQ(store().list(), (std::vector<std::string>{"Brake"}));
    held->release();
    // The same call that failed above succeeds once the handle is released, which ties the refusal
    // to the handle.
    EXPECT_TRUE(store().remove("Brake", error)) << error;
}

}  // namespace
