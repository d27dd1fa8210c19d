#pragma once

#include <string>
#include <string_view>
#include <variant>

// One value read from a spreadsheet cell (or any other table): nothing, a boolean, a number or a
// text. This is what ReflectionHelp::ConvertTo turns into a field's type.
class CellValue {
public:
    enum class Kind { Empty, Boolean, Number, Text };

    CellValue() = default;
    static CellValue Boolean(bool value);
    static CellValue Number(double value);
    static CellValue Text(std::string value);

    Kind GetKind() const { return static_cast<Kind>(m_Value.index()); }
    bool IsEmpty() const { return GetKind() == Kind::Empty; }
    // Only valid for the matching kind.
    bool AsBoolean() const { return std::get<bool>(m_Value); }
    double AsNumber() const { return std::get<double>(m_Value); }
    const std::string& AsText() const { return std::get<std::string>(m_Value); }

    // The value as text: "" when empty, "True"/"False", the shortest text that reads back as the
    // same number, or the text itself.
    std::string ToText() const;
    // The name of the held type, for conversion errors.
    std::string_view TypeName() const;

    friend bool operator==(const CellValue&, const CellValue&) = default;

private:
    std::variant<std::monostate, bool, double, std::string> m_Value;
};
