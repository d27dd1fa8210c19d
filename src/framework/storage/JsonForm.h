#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Fields.h"

// A record that can be stored as JSON: default-constructible, copyable, and declaring its
// serialised fields once in `static const engine::FieldList& SerializedFields()` (the same table
// the content loader uses).
template <typename T>
concept JsonRecord =
    std::default_initializable<T> && std::copyable<T> && engine::HasSerializedFields<T>::value;

// The JSON text form of records: one object whose members are the record's serialised fields,
// named as the fields, in declaration order, without whitespace. Members of nested records come
// out in name order. Floats are written in the shortest form that reads back as the same float.
class JsonForm {
public:
    static std::string Write(const void* record, const engine::FieldList& fields);

    // Reads the members of text that name fields into record; members without a field are
    // ignored and fields without a member keep their values. False, with a reason naming source
    // and the place, when text is not a JSON object or a member does not fit its field; record
    // may then be half written.
    static bool ReadInto(void* record, const engine::FieldList& fields, std::string_view text,
                         const std::string& source, std::string& error);

    template <JsonRecord T>
    static std::string ToJson(const T& record) {
        return Write(&record, T::SerializedFields());
    }

    // All or nothing: on failure record is left as it was.
    template <JsonRecord T>
    static bool Overwrite(T& record, std::string_view text, const std::string& source, std::string& error) {
        T scratch = record;
        if (!ReadInto(&scratch, T::SerializedFields(), text, source, error)) return false;
        record = std::move(scratch);
        return true;
    }
};
