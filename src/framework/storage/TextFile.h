#pragma once

#include <string>
#include <string_view>

// Whole-file reads and writes for the storage helpers. Nothing here logs or throws; failures come
// back as a reason.
class TextFile {
public:
    // A regular file (or a link to one) is at path.
    static bool Exists(const std::string& path);

    static bool ReadAll(const std::string& path, std::string& bytes, std::string& error);

    // Replaces the file's content in one step: the bytes go to "<path>.tmp", which is then renamed
    // over the file, so a crash leaves the old content or the new, never a mix. Missing parent
    // folders are created.
    static bool WriteAll(const std::string& path, std::string_view bytes, std::string& error);
};
