#pragma once

#include <string>
#include <string_view>

#include "framework/storage/JsonForm.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/TypeName.h"

namespace Korvane::Core {

// Whole records stored as JSON text under one key of the device's key-value store.
class PrefsUtils {
public:
    // The stored record, or a new default one when the key is absent. A stored text that is not
    // the JSON form of T is logged and a new default record is returned; the stored text is left
    // as it is. Reading stores nothing.
    template <JsonRecord T>
    static T Read(std::string_view key) {
        T record{};
        engine::KeyValueStore& store = engine::KeyValueStore::Device();
        if (!store.HasKey(key)) return record;
        const std::string text = store.GetString(key);
        // A number there has been reported by the store already; it is no JSON text to parse.
        if (store.TypeOf(key) != engine::KeyValueStore::ValueType::String) return record;
        std::string error;
        if (!JsonForm::Overwrite(record, text, "\"" + std::string(key) + "\"", error)) {
            ReportUnreadable(engine::QualifiedTypeName<T>(), error);
        }
        return record;
    }

    // Stores the JSON text of data (kept in memory until the store is flushed).
    template <JsonRecord T>
    static void Write(std::string_view key, const T& data) {
        engine::KeyValueStore::Device().SetString(key, JsonForm::ToJson(data));
    }

    static void Clear(std::string_view key);

private:
    static void ReportUnreadable(std::string_view typeName, const std::string& error);
};

}  // namespace Korvane::Core
