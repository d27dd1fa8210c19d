#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>

// Opens an XML file into a document, hands the document to a callback and saves it back.
//
// Each operation first loads the file's current content. A file that is not well-formed XML is
// logged (with the line and column of the fault) and never saved over: the callbacks are then not
// called, and Create still treats the file as existing. Nothing here throws; an exception from a
// callback reaches the caller, and the document it was editing is then not saved.
class XML {
public:
    using Callback = std::function<void(pugi::xml_document&)>;

    explicit XML(std::string path);
    XML(const XML&) = delete;
    XML& operator=(const XML&) = delete;

    // True when a file is at the path; its content is then loaded into the document (which is
    // left empty when the file is not well-formed). Without a file the document is unchanged.
    bool Exist();

    // Only when there is no file yet: starts the document with the declaration, lets create build
    // the content and saves it.
    void Create(const Callback& create);
    // When the file exists, call the callback with its document and save the document back.
    void Add(const Callback& add);
    void UpdateXML(const Callback& update);
    void DeleteXML(const Callback& remove);
    // When the file exists, call read with its document; nothing is saved.
    void Read(const Callback& read);
    // Deletes the file and empties the document.
    void DeleteXML();

    const std::string& Path() const { return path; }

private:
    enum class Loaded { NoFile, Good, Broken };

    Loaded Load();
    void Edit(const Callback& edit);
    bool SaveDocument();

    std::string path;
    pugi::xml_document xml;
};
