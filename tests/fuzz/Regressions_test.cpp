// Every input a fuzzer ever crashed on, and every seed it starts from, replayed through the same
// entry the fuzzer calls: each must end in a clean result or a clean error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(CROWDBUS_FIXTURES_DIR).parent_path();

const std::vector<fuzz::Target> kTargets = {{"store", &fuzz::StoreFile},
                                            {"content", &fuzz::ContentFile},
                                            {"xml", &fuzz::XmlFile},
                                            {"xlsx", &fuzz::Xlsx},
                                            {"xls", &fuzz::Xls}};

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Replay(const fuzz::Target& target, const fs::path& folder) {
    for (const fs::path& file : FilesIn(folder)) {
        const std::string bytes = Read(file);
        EXPECT_TRUE(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            << file.string();
    }
}

class FuzzInputs : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzInputs, EveryRegressionInputEndsCleanly) {
    Replay(GetParam(), kFuzzDir / "regressions" / GetParam().name);
}

TEST_P(FuzzInputs, EverySeedEndsCleanly) {
    const fs::path seeds = kFuzzDir / "corpus" / GetParam().name;
    ASSERT_FALSE(FilesIn(seeds).empty()) << "a fuzzer needs seeds in " << seeds;
    Replay(GetParam(), seeds);
}

// Inputs that still crash, waiting for their mend; the folder's files move to regressions/ once
// it is in. Run with --gtest_also_run_disabled_tests to check a mend.
TEST_P(FuzzInputs, DISABLED_EveryPendingInputEndsCleanly) {
    Replay(GetParam(), kFuzzDir / "pending" / GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<fuzz::Target>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
