/*
 * Checks how the folder for saved data is chosen, how the store file's path is built from it and
 * how the folder is created. The table of cases sets three environment variables, calls
 * platform::dataDir and compares the text, while a guard in the fixture puts the environment back
 * after each case. The folder tests work in a fresh temporary directory and capture stderr,
 * because a failure must return false and also print exactly one line.
 */
#include "platform/common/DataDir.h"
#include "tests/common/Unprivileged.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Entry i here belongs to saved_[i] in EnvGuard. The loops and that array spell out the size 3, so
// another variable means changing them too.
constexpr const char* kVars[] = {"TIVORRA_DATA_DIR", "XDG_DATA_HOME", "HOME"};

// Saves the variables dataDir() reads and puts them back afterwards.
class EnvGuard {
public:
    EnvGuard()
    {
        for (int i = 0; i < 3; ++i) {
            const char* value = getenv(kVars[i]);
            // The text is copied because getenv's pointer may go stale once the environment
            // changes. nullopt keeps an unset variable apart from one set to an empty string.
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    ~EnvGuard()
    {
        for (int i = 0; i < 3; ++i)
            assign(kVars[i], saved_[i]);
    }
    // A copy would write the saved values back a second time when its own life ended.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    static void assign(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    std::optional<std::string> saved_[3];
};

struct DirCase {
    const char* name;
    std::string override_;
    std::optional<std::string> tivorra; // nullopt: unset
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string expected;
};

// In TrailingSlashes, "/xdg/" must give "/xdg/tivorra" with a single slash. A relative or empty
// XDG value is passed over, so the result comes from HOME.
const DirCase kDirCases[] = {
    {"OptionBeatsEverything", "/opt/d", "/env/d", "/xdg", "/home/u", "/opt/d"},
    {"RelativeOptionKeptAsGiven", "saves", "/env/d", "/xdg", "/home/u", "saves"},
    {"EnvBeatsXdg", "", "/env/d", "/xdg", "/home/u", "/env/d"},
    {"XdgBeatsHome", "", std::nullopt, "/xdg", "/home/u", "/xdg/tivorra"},
    {"HomeLast", "", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/tivorra"},
    {"EmptyVariablesCountAsUnset", "", "", "", "/home/u", "/home/u/.local/share/tivorra"},
    {"RelativeXdgIgnored", "", std::nullopt, "rel/xdg", "/home/u", "/home/u/.local/share/tivorra"},
    {"TrailingSlashes", "", std::nullopt, "/xdg/", "/home/u/", "/xdg/tivorra"},
    {"TrailingSlashOnHome", "", std::nullopt, std::nullopt, "/home/u/", "/home/u/.local/share/tivorra"},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DirCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataDirTest : public testing::TestWithParam<DirCase> {
protected:
    // GoogleTest builds a new fixture for each case, so the variables are saved before the body
    // runs and restored even when an expectation fails.
    EnvGuard guard_;
};

TEST_P(DataDirTest, ResolvesInOrder)
{
    const DirCase& c = GetParam();
    EnvGuard::assign("TIVORRA_DATA_DIR", c.tivorra);
    EnvGuard::assign("XDG_DATA_HOME", c.xdg);
    EnvGuard::assign("HOME", c.home);
    EXPECT_EQ(platform::dataDir(c.override_), c.expected);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, DataDirTest, testing::ValuesIn(kDirCases),
                         [](const testing::TestParamInfo<DirCase>& param) { return param.param.name; });

TEST(DataDir, StoreFileLivesInTheFolder)
{
    EXPECT_EQ(platform::storePath("/data/tivorra"), "/data/tivorra/settings.sqlite");
    EXPECT_EQ(platform::storePath("/data/tivorra/"), "/data/tivorra/settings.sqlite");
}

class EnsureDirTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "tivorra-dir-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = templ;
    }
    void TearDown() override
    {
        std::error_code ec;
        // One test takes write permission away from root_, and without it the entries could not be
        // deleted. The error_code overloads keep cleanup from throwing.
        fs::permissions(root_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    std::string root_;
};

TEST_F(EnsureDirTest, CreatesMissingParentsAndAcceptsExistingFolder)
{
    std::string dir = root_ + "/a/b/tivorra";
    EXPECT_TRUE(platform::ensureDir(dir));
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(platform::ensureDir(dir));
}

TEST_F(EnsureDirTest, FailsWithOneLineWhenAFileIsInTheWay)
{
    std::ofstream(root_ + "/tivorra") << "not a folder";
    // The three paths are the file itself, a folder below that file, and an empty path.
    for (const std::string& dir : {root_ + "/tivorra", root_ + "/tivorra/sub", std::string()}) {
        SCOPED_TRACE(dir);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::ensureDir(dir));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(err.rfind("store: ", 0), 0u) << err;
    }
}

TEST_F(EnsureDirTest, FailsWithOneLineUnderAReadOnlyFolder)
{
    // As root the body runs as an unprivileged child, so it runs in CI too.
    testsupport::runUnprivileged(root_, [&] {
        fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::ensureDir(root_ + "/tivorra"));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    });
}

} // namespace
