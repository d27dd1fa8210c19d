#include "framework/config/ReflectionHelp.h"

#include <charconv>
#include <system_error>

namespace {

std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Counts from fractional values round half to even, independent of the floating-point
// environment's rounding mode.
double RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction < 0.5) return floor;
    if (fraction > 0.5) return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

[[noreturn]] void FailFormat(const CellValue& value, const std::string& target) {
    throw engine::ArgumentError("Cannot convert \"" + value.ToText() + "\" to " + target + ".");
}

[[noreturn]] void FailRange(const CellValue& value, const std::string& target) {
    throw engine::ArgumentError("Value " + value.ToText() + " is out of the range of " + target + ".");
}

// An optional sign and digits only, like an integer written in a cell; no fraction, no exponent.
template <typename Int>
bool ParseInteger(std::string_view text, Int& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

void ReflectionHelp::FailConversion(const CellValue& value, const std::string& target, bool typeTemplate) {
    if (typeTemplate)
        throw engine::ArgumentError("Invalid cast from type \"" + std::string(value.TypeName()) +
                                    "\" to type \"" + target + "\".");
    throw engine::ArgumentError(CastMessage(std::string(value.TypeName()), target));
}

std::string ReflectionHelp::CastMessage(const std::string& from, const std::string& to) {
    return "Invalid cast from '" + from + "' to '" + to + "'.";
}

void ReflectionHelp::RequireValue(const CellValue& value, const std::string& target) {
    if (value.IsEmpty()) throw engine::ArgumentError("Cannot convert an empty value to " + target + ".");
}

bool ReflectionHelp::ToBoolean(const CellValue& value) {
    RequireValue(value, "bool");
    switch (value.GetKind()) {
        case CellValue::Kind::Boolean:
            return value.AsBoolean();
        case CellValue::Kind::Number:
            return value.AsNumber() != 0.0;
        case CellValue::Kind::Text: {
            const std::string_view text = Trim(value.AsText());
            if (EqualsIgnoreCase(text, "true")) return true;
            if (EqualsIgnoreCase(text, "false")) return false;
            FailFormat(value, "bool");
        }
        case CellValue::Kind::Empty:
            break;
    }
    FailFormat(value, "bool");
}

std::int64_t ReflectionHelp::ToSigned(const CellValue& value, std::int64_t min, std::int64_t max,
                                      const std::string& target) {
    RequireValue(value, target);
    std::int64_t result = 0;
    switch (value.GetKind()) {
        case CellValue::Kind::Boolean:
            result = value.AsBoolean() ? 1 : 0;
            break;
        case CellValue::Kind::Number: {
            const double rounded = RoundHalfEven(value.AsNumber());
            // The bounds are powers of two, exact in a double; NaN fails both tests.
            if (!(rounded >= -0x1p63 && rounded < 0x1p63)) FailRange(value, target);
            result = static_cast<std::int64_t>(rounded);
            break;
        }
        case CellValue::Kind::Text:
            if (!ParseInteger(value.AsText(), result)) FailFormat(value, target);
            break;
        case CellValue::Kind::Empty:
            break;
    }
    if (result < min || result > max) FailRange(value, target);
    return result;
}

std::uint64_t ReflectionHelp::ToUnsigned(const CellValue& value, std::uint64_t max,
                                         const std::string& target) {
    RequireValue(value, target);
    std::uint64_t result = 0;
    switch (value.GetKind()) {
        case CellValue::Kind::Boolean:
            result = value.AsBoolean() ? 1 : 0;
            break;
        case CellValue::Kind::Number: {
            const double rounded = RoundHalfEven(value.AsNumber());
            if (!(rounded >= 0.0 && rounded < 0x1p64)) FailRange(value, target);
            result = static_cast<std::uint64_t>(rounded);
            break;
        }
        case CellValue::Kind::Text: {
            const std::string_view text = Trim(value.AsText());
            if (!text.empty() && text.front() == '-') {
                std::int64_t negative = 0;
                if (ParseInteger(text, negative) && negative == 0) return 0;
                if (ParseInteger(text, negative)) FailRange(value, target);
                FailFormat(value, target);
            }
            if (!ParseInteger(text, result)) FailFormat(value, target);
            break;
        }
        case CellValue::Kind::Empty:
            break;
    }
    if (result > max) FailRange(value, target);
    return result;
}

double ReflectionHelp::ToDouble(const CellValue& value, const std::string& target) {
    RequireValue(value, target);
    switch (value.GetKind()) {
        case CellValue::Kind::Boolean:
            return value.AsBoolean() ? 1.0 : 0.0;
        case CellValue::Kind::Number:
            return value.AsNumber();
        case CellValue::Kind::Text: {
            double parsed = 0.0;
            if (!ParseDouble(value.AsText(), parsed)) FailFormat(value, target);
            return parsed;
        }
        case CellValue::Kind::Empty:
            break;
    }
    FailFormat(value, target);
}
