// Every input the fuzzers keep in fuzz/corpus/<target>/ (the seeds and the
// inputs that once crashed a loader) goes through its target again: nothing
// but the loader's own refusal may come out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/Targets.h"

namespace {

namespace fs = std::filesystem;

} // namespace

namespace fuzzing {

// Names the target in test listings instead of dumping its bytes.
void PrintTo(const Target& target, std::ostream* os)
{
    *os << target.name;
}

} // namespace fuzzing

namespace {

class FuzzReplay : public testing::TestWithParam<fuzzing::Target> {};

TEST_P(FuzzReplay, SavedInputsAreRefusedOrLoaded)
{
    const fuzzing::Target& target = GetParam();
    const fs::path dir = fs::path(TIVORRA_FUZZ_CORPUS) / target.name;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no inputs in " << dir;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            target.run(input);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "escaped the loader: " << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzzing::kTargets),
                         [](const testing::TestParamInfo<fuzzing::Target>& param) { return param.param.name; });

TEST(FuzzSplit, PartsAreNamedByTheirMarkLines)
{
    const auto [main, parts] = fuzzing::split("{\"a\": 1}\n%% block\n{\"b\": 2}\n%% empty\n");
    EXPECT_EQ(main, "{\"a\": 1}");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].first, "block");
    EXPECT_EQ(parts[0].second, "{\"b\": 2}");
    EXPECT_EQ(parts[1].first, "empty");
    EXPECT_EQ(parts[1].second, "");
    EXPECT_TRUE(fuzzing::split("plain").second.empty());
}

} // namespace
