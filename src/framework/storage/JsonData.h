#pragma once

#include <string>
#include <string_view>

#include "framework/storage/JsonForm.h"

// The object an IJson stores, seen through its JSON form: a view of a record owned elsewhere (it
// must outlive the view), or empty.
class JsonData {
public:
    JsonData() = default;

    template <JsonRecord T>
    explicit JsonData(T& record)
        : m_Record(&record), m_Write(&WriteRecord<T>), m_Overwrite(&OverwriteRecord<T>) {}

    bool Empty() const { return m_Record == nullptr; }

    // The record's JSON text; empty for an empty view.
    std::string ToJson() const { return Empty() ? std::string() : m_Write(m_Record); }

    // Overwrites the record's fields named in text, all or nothing (see JsonForm::Overwrite).
    bool Overwrite(std::string_view text, const std::string& source, std::string& error) const {
        if (Empty()) {
            error = source + ": there is no object to read into";
            return false;
        }
        return m_Overwrite(m_Record, text, source, error);
    }

private:
    template <typename T>
    static std::string WriteRecord(const void* record) {
        return JsonForm::ToJson(*static_cast<const T*>(record));
    }
    template <typename T>
    static bool OverwriteRecord(void* record, std::string_view text, const std::string& source,
                                std::string& error) {
        return JsonForm::Overwrite(*static_cast<T*>(record), text, source, error);
    }

    void* m_Record = nullptr;
    std::string (*m_Write)(const void*) = nullptr;
    bool (*m_Overwrite)(void*, std::string_view, const std::string&, std::string&) = nullptr;
};
