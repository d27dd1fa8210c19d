/*
 * Exercises the XML wrapper, which ties one file path to a pugixml document and hands that
 * document to callbacks. Read only looks, Create writes a file that does not exist yet, and Add,
 * UpdateXML and DeleteXML with a callback load the file, run the callback and save the result;
 * DeleteXML without one removes the file. The tests compare bytes on disk, callback counts and log
 * lines. Across them runs one rule: a callback gets a document only when the operation can go
 * ahead, so a missing or malformed file leaves it uncalled.
 */
#include "framework/storage/XML.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StorageTest.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using storage_test::ReadBytes;
using storage_test::StorageTest;
using storage_test::WriteBytes;

class XMLTest : public StorageTest {
protected:
    // Points at the shared fixture itself, so only tests that do not write should use this path.
    std::string Fixture(const std::string& name) const {
        return std::string(CROWDBUS_FIXTURES_DIR) + "/" + name;
    }

    // A copy of a fixture in the test's own folder, for operations that may write.
    std::string CopyOfFixture(const std::string& name) const {
        const std::string path = File(name);
        // copy_file throws if the target already exists, so a fixture can be copied under its own
        // name once per test.
        fs::copy_file(Fixture(name), path);
        return path;
    }

    // Lists the children of Data in document order. A child without an ID, such as a comment,
    // would add an empty string, and a document without Data gives an empty list.
    static std::vector<std::string> StepIds(pugi::xml_document& doc) {
        std::vector<std::string> ids;
        for (pugi::xml_node step : doc.child("Data").children()) ids.push_back(step.attribute("ID").value());
        return ids;
    }

    // Needs a Data element: on a null node pugixml ignores the append, so the step would be lost
    // silently.
    static void AddStep(pugi::xml_document& doc, const char* id) {
        doc.child("Data").append_child("Step").append_attribute("ID") = id;
    }
};

TEST_F(XMLTest, ReadsAFixtureInDocumentOrder) {
    XML xml(Fixture("GuideSample.xml"));
    bool called = false;
    xml.Read([&](pugi::xml_document& doc) {
        called = true;
        EXPECT_EQ(StepIds(doc), (std::vector<std::string>{"1", "2", "3"}));
        const pugi::xml_node second = doc.child("Data").first_child().next_sibling();
        // The parser has already turned the entity in the file into a plain ampersand.
        EXPECT_STREQ(second.attribute("Dialog").value(), "Drag & steer");
        EXPECT_STREQ(second.attribute("ReachDistance").value(), "1.5");
        EXPECT_STREQ(doc.child("Data").first_child().attribute("Dialog").value(), "点击开始");
    });
    // Without this check the test would pass even if the callback, and with it the expectations
    // inside, did not run.
    EXPECT_TRUE(called);
}

TEST_F(XMLTest, WithoutAFileOnlyCreateActs) {
    const std::string path = File("absent.xml");
    XML xml(path);
    engine::LogCapture capture;
    int calls = 0;
    // One counter serves the four callback operations, so a single zero below covers them all.
    auto count = [&calls](pugi::xml_document&) { ++calls; };

    EXPECT_FALSE(xml.Exist());
    xml.Read(count);
    xml.Add(count);
    xml.UpdateXML(count);
    xml.DeleteXML(count);
    xml.DeleteXML();

    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(path));
    // A missing file is a normal state here and is not logged, unlike a malformed one.
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(XMLTest, CreateWritesTheDeclarationAndTheContentAndLogs) {
    // The guide folder does not exist yet in the fresh test directory, so Create has to make it as
    // well.
    const std::string path = File("guide/new.xml");
    XML xml(path);
    engine::LogCapture capture;
    xml.Create([](pugi::xml_document& doc) {
        pugi::xml_node data = doc.append_child("Data");
        data.append_child("Step").append_attribute("ID") = "1";
    });

    // The callback adds only Data and Step; the declaration comes from Create. The bytes also fix
    // tab indentation and the final newline.
    EXPECT_EQ(ReadBytes(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Data>\n"
              "\t<Step ID=\"1\" />\n"
              "</Data>\n");
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(capture.Entries()[0].text, "<color=#00FFFF>XML: 创建" + path + "成功</color>");
}

TEST_F(XMLTest, CreateOnAnExistingFileLogsAndTouchesNothing) {
    const std::string path = CopyOfFixture("GuideSample.xml");
    const std::string before = ReadBytes(path);
    XML xml(path);
    engine::LogCapture capture;
    bool called = false;
    xml.Create([&called](pugi::xml_document&) { called = true; });

    EXPECT_FALSE(called);
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].text, "<color=#00FFFF>XML: 文件已存在 => " + path + "</color>");
}

TEST_F(XMLTest, EditingOperationsSaveWhatTheCallbackDid) {
    using Operation = void (XML::*)(const XML::Callback&);
    // The pointer type selects the DeleteXML overload that takes a callback, not the one that
    // removes the file.
    const std::vector<std::pair<const char*, Operation>> operations = {
        {"Add", &XML::Add}, {"UpdateXML", &XML::UpdateXML}, {"DeleteXML", &XML::DeleteXML}};
    for (const auto& [name, operation] : operations) {
        const std::string path = File(std::string(name) + ".xml");
        fs::copy_file(Fixture("GuideSample.xml"), path);
        XML xml(path);
        (xml.*operation)([](pugi::xml_document& doc) {
            pugi::xml_node data = doc.child("Data");
            // Dropping step 1 and appending step 4 turns 1, 2, 3 into 2, 3, 4, so both a removal
            // and an addition must reach the disk.
            data.remove_child(data.first_child());
            AddStep(doc, "4");
        });

        // A second object has no document in memory from the edit, so what it reads must come from
        // the saved file.
        XML again(path);
        std::vector<std::string> ids;
        again.Read([&ids](pugi::xml_document& doc) { ids = StepIds(doc); });
        EXPECT_EQ(ids, (std::vector<std::string>{"2", "3", "4"})) << name;
        // The declaration and comments of the file survive an edit.
        const std::string text = ReadBytes(path);
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << name;
        EXPECT_NE(text.find("<!-- Three tutorial steps"), std::string::npos) << name;
    }
}

TEST_F(XMLTest, ADeeplyNestedFileIsSavedWithoutGrowingOutOfBounds) {
    // At 20000 levels the text is 140004 bytes, while one tab per level before each opening and
    // closing tag would add about 400 million. The shallow depth shows that ordinary files are
    // still indented.
    for (const int depth : {20, 20000}) {
        const std::string path = File("nested-" + std::to_string(depth) + ".xml");
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<n>";
        text += "leaf";
        for (int i = 0; i < depth; ++i) text += "</n>";
        WriteBytes(path, text);
        engine::LogCapture capture;
        XML(path).UpdateXML(
            [](pugi::xml_document& doc) { doc.first_child().append_attribute("edited") = 1; });

        const std::string saved = ReadBytes(path);
        // Indentation alone would make the deep one hundreds of megabytes.
        EXPECT_LT(saved.size(), text.size() * 2 + 1024) << depth;
        if (depth == 20) {
            EXPECT_NE(saved.find("\n\t\t<n>"), std::string::npos) << "a shallow file stays indented";
        }
        std::size_t leaves = 0;
        bool edited = false;
        XML(path).Read([&](pugi::xml_document& doc) {
            edited = doc.first_child().attribute("edited").as_int() == 1;
            // The query matches the exact text, so whitespace added around the leaf while saving
            // would make the count zero.
            leaves = doc.select_nodes("//n[text()='leaf']").size();
        });
        EXPECT_TRUE(edited) << depth;
        EXPECT_EQ(leaves, 1u) << depth;
        EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0u) << depth;
    }
}

TEST_F(XMLTest, EachOperationWorksOnTheFilesCurrentContent) {
    const std::string path = File("steps.xml");
    XML xml(path);
    xml.Create([](pugi::xml_document& doc) { doc.append_child("Data"); });
    // Replaces the file behind the object's back. Its document still holds the empty Data from
    // Create, so seeing step 9 proves that Read loads again.
    WriteBytes(path, "<Data><Step ID=\"9\"/></Data>");

    std::vector<std::string> ids;
    xml.Read([&ids](pugi::xml_document& doc) { ids = StepIds(doc); });
    EXPECT_EQ(ids, (std::vector<std::string>{"9"}));
}

TEST_F(XMLTest, DeleteRemovesTheFileEmptiesTheDocumentAndLogs) {
    const std::string path = File("steps.xml");
    XML xml(path);
    xml.Create([](pugi::xml_document& doc) {
        doc.append_child("Data");
        AddStep(doc, "1");
    });

    engine::LogCapture capture;
    xml.DeleteXML();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(xml.Exist());
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].text, "<color=#00FFFF>XML: 删除" + path + "成功</color>");

    // The next Create starts from an empty document.
    xml.Create([](pugi::xml_document& doc) { doc.append_child("Data"); });
    // The placeholder tells a callback that did not run from one that found no steps.
    std::vector<std::string> ids{"not read"};
    xml.Read([&ids](pugi::xml_document& doc) { ids = StepIds(doc); });
    EXPECT_TRUE(ids.empty());
}

TEST_F(XMLTest, AMalformedFileIsLoggedNeverThrownAndNeverSavedOver) {
    const std::string path = CopyOfFixture("Malformed.xml");
    const std::string before = ReadBytes(path);
    XML xml(path);
    // The counter is also passed to Create, which must not treat a broken file as an absent one
    // and write over it.
    int calls = 0;
    auto count = [&calls](pugi::xml_document&) { ++calls; };
    engine::LogCapture capture;

    EXPECT_NO_THROW({
        EXPECT_TRUE(xml.Exist());
        xml.Read(count);
        xml.Add(count);
        xml.UpdateXML(count);
        xml.DeleteXML(count);
        xml.Create(count);
    });

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ReadBytes(path), before);
    // The searched text stops after the word column, so the test fixes the line of the error but
    // not the exact column.
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "XML: " + path + " is not well-formed XML (line 4, column"));
    // Create checks only that the file is there, so it reports an existing file and not a parse
    // error.
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "XML: 文件已存在 => " + path));

    // A broken file can still be deleted.
    xml.DeleteXML();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(XMLTest, AnEmptyFileIsMalformed) {
    const std::string path = File("empty.xml");
    // A file of zero bytes exists but has no root element, so it is reported as an error instead
    // of being skipped like a missing file.
    WriteBytes(path, "");
    XML xml(path);
    bool called = false;
    engine::LogCapture capture;
    xml.Read([&called](pugi::xml_document&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1u);
}

}  // namespace
