// A file opened with the XML helper.
#include <filesystem>
#include <pugixml.hpp>
#include <string>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "framework/storage/XML.h"
#include "platform/core/Log.h"

namespace fuzz {

namespace fs = std::filesystem;

bool XmlFile(const std::uint8_t* data, std::size_t size) {
    const fs::path file = Folder("xml") / "Steps.xml";
    const std::string input = Bytes(data, size);
    WriteFile(file, input);
    engine::LogCapture capture;

    XML xml(file.string());
    bool read = false;
    xml.Read([&](pugi::xml_document&) { read = true; });
    const auto edit = [](pugi::xml_document& document) {
        pugi::xml_node parent = document.document_element() ? document.document_element() : document;
        parent.append_child("probe").append_attribute("n") = 3;
    };
    if (!read) {
        // Not well-formed: logged, and never saved over by an edit.
        xml.UpdateXML(edit);
        if (!LoggedErrorNaming(capture, file.string()))
            return Broken("a file that is not well-formed was not logged");
        return ReadFile(file) == input || Broken("a file that is not well-formed was saved over");
    }
    // Well-formed: an edit is saved as XML that reads back with the edit in it, and saving again
    // changes nothing.
    xml.UpdateXML(edit);
    const std::string saved = ReadFile(file);
    bool found = false;
    XML(file.string()).Read([&](pugi::xml_document& document) {
        found = document.select_node("//probe[@n='3']") != nullptr;
    });
    if (!found) return Broken("an edit did not read back from the saved file");
    XML(file.string()).UpdateXML({});
    if (ReadFile(file) != saved) return Broken("saving an unchanged document changed the file");
    return capture.Count(engine::LogLevel::Error) == 0 || Broken("a well-formed file logged an error");
}

}  // namespace fuzz
