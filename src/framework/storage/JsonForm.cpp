#include "framework/storage/JsonForm.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <system_error>

namespace {

// A float field is described as a double; printed as is, 0.1f would come out as
// 0.10000000149011612. Values that are exact floats are re-expressed through their shortest float
// text instead.
double ShortestFloatForm(double value) {
    const float single = static_cast<float>(value);
    if (!std::isfinite(value) || static_cast<double>(single) != value) return value;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, single);
    if (written.ec != std::errc()) return value;
    double shortest = value;
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}

nlohmann::ordered_json Ordered(const nlohmann::json& value) {
    if (value.is_object()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = Ordered(it.value());
        return out;
    }
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& item : value) out.push_back(Ordered(item));
        return out;
    }
    switch (value.type()) {
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::number_integer:
            return value.get<std::int64_t>();
        case nlohmann::json::value_t::number_unsigned:
            return value.get<std::uint64_t>();
        case nlohmann::json::value_t::number_float:
            return ShortestFloatForm(value.get<double>());
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        default:
            return nullptr;
    }
}

}  // namespace

std::string JsonForm::Write(const void* record, const engine::FieldList& fields) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& field : fields) out[field->Name()] = Ordered(field->Describe(record));
    return out.dump();
}

bool JsonForm::ReadInto(void* record, const engine::FieldList& fields, std::string_view text,
                        const std::string& source, std::string& error) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number the parser cannot hold (1e400): unreadable either way.
        error = source + ": " + e.what();
        return false;
    }
    if (!json.is_object()) {
        error = source + ": expected a JSON object, found " + json.type_name();
        return false;
    }
    engine::LoadContext context(source, nullptr);
    std::string reading;
    try {
        for (const auto& field : fields) {
            const auto member = json.find(field->Name());
            if (member == json.end()) continue;
            reading = field->Name();
            engine::LoadContext::Scope scope(context, reading);
            field->Read(record, *member, context);
        }
    } catch (const engine::ContentError& e) {
        error = e.what();
        return false;
    } catch (const std::exception& e) {
        error = source + " at /" + reading + ": " + e.what();
        return false;
    }
    return true;
}
