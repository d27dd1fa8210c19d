#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/storage/IJson.h"
#include "framework/storage/JsonForm.h"
#include "platform/core/MathUtil.h"

// Whole objects stored as JSON files: UTF-8 text after a byte order mark. Nothing here throws;
// every problem is one error line and an empty result.
class JsonHelp {
public:
    // Replaces the file's content with the JSON text of target.Data() (creating the file and its
    // folders when missing). With no data the file is left alone.
    static void Save(IJson& target);

    // A new T read from the file; nothing when the file is missing or is not the JSON form of T.
    template <JsonRecord T>
    static std::optional<T> Read(const IJson& target) {
        const std::string path = target.Path();
        std::string text;
        if (!ReadText(path, engine::Color{0.0f, 1.0f, 1.0f}, text)) return std::nullopt;
        T record{};
        std::string error;
        if (!JsonForm::Overwrite(record, text, path, error)) {
            ReportUnreadable(error);
            return std::nullopt;
        }
        return record;
    }

    // Overwrites the fields of target.Data() that the file names; on any problem nothing changes.
    static void ReadOverWrite(IJson& target);

private:
    // The file's text without its byte order mark; false (logged) when it is missing or unreadable.
    static bool ReadText(const std::string& path, const engine::Color& notFoundColour, std::string& text);
    static void ReportUnreadable(const std::string& error);
};
