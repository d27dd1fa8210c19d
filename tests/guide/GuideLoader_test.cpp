/*
 * Feeds guide XML, as text and as real files, to the loader and checks both the steps that come
 * back and what was logged on the way. A table of inputs runs through one parameterised test that
 * compares the step count and the log; separate tests look at field values, number parsing and the
 * two file cases. Where the log matters, the LogCapture is created before the load it watches.
 */
#include "guide/GuideLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"

using MOLVE::Manager::GuideCompleteType;
using MOLVE::Manager::GuideDialogDirection;
using MOLVE::Manager::GuideInfo;
using MOLVE::Manager::GuideLoader;

namespace {

struct FileCase {
    const char* name;
    std::string text;
    std::size_t steps;
    // A line the loader must log ("" for none at warning level or above).
    const char* logged;
};

class GuideFiles : public ::testing::TestWithParam<FileCase> {};

const std::string kTwoSteps =
    "<Data>\n"
    "  <Step ID=\"1\" GuideCompleteType=\"1\" ShowMaskOrBg=\"1\" Dialog=\"Tap\" GuideDialogDirection=\"2\" "
    "/>\n"
    "  <Step ID=\"2\" GuideCompleteType=\"2\" ArrowTargetPath=\"Crowd\" ReachDistance=\"1.5\" />\n"
    "</Data>\n";

// A row passes when the step count matches and the log agrees: either the named fragment is there
// with no more than one warning or error, or there is neither.
TEST_P(GuideFiles, ReadsWhatItCanAndSaysWhereItStopped) {
    const FileCase& c = GetParam();
    engine::LogCapture log;
    const std::vector<GuideInfo> infos = GuideLoader::LoadText(c.text, "GuideXML.xml");
    EXPECT_EQ(infos.size(), c.steps);
    if (*c.logged != '\0') {
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        EXPECT_LE(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 1u)
            << "one clear line";
    } else {
        EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GuideFiles,
    ::testing::Values(
        FileCase{"plain", kTwoSteps, 2, ""},
        FileCase{"byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n" + kTwoSteps, 2, ""},
        FileCase{"CRLF line ends",
                 "<Data>\r\n <A ID=\"1\" />\r\n <B ID=\"2\" />\r\n <C ID=\"3\" />\r\n</Data>\r\n", 3, ""},
        FileCase{"a comment among the steps",
                 "<Data>\n <A ID=\"1\" />\n <!-- later -->\n <B ID=\"2\" />\n</Data>\n", 1,
                 "GuideXML.xml:3: step 1 is not an element"},
        FileCase{"a comment before the root is fine", "<!-- steps -->\n" + kTwoSteps, 2, ""},
        FileCase{"another root", "<Steps>\n <A ID=\"1\" />\n</Steps>\n", 0, "not \"Data\""},
        FileCase{"not XML", "<Data>\n <A ID=\"1\"\n", 0, "GuideXML.xml:"},
        FileCase{"a decimal comma", "<Data>\n <A ReachDistance=\"2,5\" />\n</Data>\n", 1,
                 "GuideXML.xml:2: step 0: ReachDistance \"2,5\" is not a number"},
        FileCase{"an empty root", "<Data/>", 0, ""}),
    [](const ::testing::TestParamInfo<FileCase>& info) {
        // gtest accepts only letters, digits and underscores here and needs each name to be
        // unique, so "byte-order mark" becomes "byte_order_mark".
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(GuideLoader, ReadsEveryAttributeInto) {
    const std::vector<GuideInfo> infos = GuideLoader::LoadText(kTwoSteps, "GuideXML.xml");
    // Stops on a wrong count, because the indexing below would run past the end of the vector.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].ID, 1);
    EXPECT_EQ(infos[0].completeType, GuideCompleteType::UIWorld);
    EXPECT_TRUE(infos[0].isShowBg);
    EXPECT_EQ(infos[0].dialog, "Tap");
    EXPECT_EQ(infos[0].dialogDirection, GuideDialogDirection::Down);
    EXPECT_FALSE(infos[0].controlByIGuide);
    EXPECT_EQ(infos[1].completeType, GuideCompleteType::TDWorld);
    // The second step has no ShowMaskOrBg attribute, so this checks that a missing flag reads as
    // false.
    EXPECT_FALSE(infos[1].isShowBg);
    EXPECT_EQ(infos[1].arrowTargetPath, "Crowd");
    EXPECT_FLOAT_EQ(infos[1].reachDistance, 1.5f);
}

TEST(GuideLoader, ValuesThatDoNotParseReadAsZeroAndOnlyOneMeansTrue) {
    const auto infos = GuideLoader::LoadText(
        "<Data><S ID=\"x\" GuideCompleteType=\"7\" ShowMaskOrBg=\"2\" ControlByIGuide=\"1 \" "
        "ReachDistance=\"2,5\" "
        "GuideDialogDirection=\"9\" Dialog=\"  keep  spaces \"/></Data>",
        "g.xml");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].ID, 0);
    // Any type but 1 runs in the 3D world.
    EXPECT_FALSE(infos[0].IsUIWorld());
    EXPECT_FALSE(infos[0].isShowBg);
    // The attribute is "1 " with a trailing space, which still counts as true.
    EXPECT_TRUE(infos[0].controlByIGuide);
    EXPECT_FLOAT_EQ(infos[0].reachDistance, 0.0f);
    EXPECT_EQ(infos[0].dialogDirection, GuideDialogDirection::None);
    EXPECT_EQ(infos[0].dialog, "  keep  spaces ");
}

// The inputs also carry a leading space and an explicit plus sign, which must not turn the value
// into the 0 that unreadable numbers give.
TEST(GuideLoader, ADecimalPointReadsTheSameWhateverTheLocale) {
    const auto infos =
        GuideLoader::LoadText("<Data><S ReachDistance=\" 2.25\"/><S ReachDistance=\"+3\"/></Data>", "g.xml");
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_FLOAT_EQ(infos[0].reachDistance, 2.25f);
    EXPECT_FLOAT_EQ(infos[1].reachDistance, 3.0f);
}

TEST(GuideLoader, AMissingFileIsNoTutorialAndNoLine) {
    engine::LogCapture log;
    // The process id keeps test runs going on at the same time from sharing a path.
    const auto path =
        std::filesystem::temp_directory_path() / ("crowdbus-no-guide-" + std::to_string(::getpid()) + ".xml");
    std::filesystem::remove(path);
    EXPECT_TRUE(GuideLoader::LoadFile(path.string()).empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
}

TEST(GuideLoader, AFileWithCommentAndCrlfKeepsTheStepsBeforeTheComment) {
    const auto path =
        std::filesystem::temp_directory_path() / ("crowdbus-guide-" + std::to_string(::getpid()) + ".xml");
    {
        // Binary mode keeps each \r\n as written, and the inner scope closes the file before the
        // loader opens it.
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF<Data>\r\n<A ID=\"5\"/>\r\n<B ID=\"6\"/>\r\n<!-- c -->\r\n<C "
               "ID=\"7\"/>\r\n</Data>";
    }
    engine::LogCapture log;
    const auto infos = GuideLoader::LoadFile(path.string());
    // Deleted ahead of the assertions, so a failing ASSERT leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].ID, 6);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, path.string() + ":4: step 2"));
}

}  // namespace
