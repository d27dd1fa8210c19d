#include "framework/config/CellValue.h"

#include <charconv>
#include <cmath>
#include <utility>

CellValue CellValue::Boolean(bool value) {
    CellValue cell;
    cell.m_Value = value;
    return cell;
}

CellValue CellValue::Number(double value) {
    CellValue cell;
    cell.m_Value = value;
    return cell;
}

CellValue CellValue::Text(std::string value) {
    CellValue cell;
    cell.m_Value = std::move(value);
    return cell;
}

std::string CellValue::ToText() const {
    switch (GetKind()) {
        case Kind::Empty:
            return {};
        case Kind::Boolean:
            return AsBoolean() ? "True" : "False";
        case Kind::Number: {
            // Whole numbers as a spreadsheet shows them (an id 1000000000000 stays readable as
            // text), everything else in the shortest form that reads back the same.
            const double number = AsNumber();
            char buffer[64];
            const bool whole = std::fabs(number) < 1e15 && std::trunc(number) == number;
            const auto result =
                whole ? std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed)
                      : std::to_chars(buffer, buffer + sizeof buffer, number);
            return std::string(buffer, result.ptr);
        }
        case Kind::Text:
            return AsText();
    }
    return {};
}

std::string_view CellValue::TypeName() const {
    switch (GetKind()) {
        case Kind::Empty:
            return "empty";
        case Kind::Boolean:
            return "bool";
        case Kind::Number:
            return "double";
        case Kind::Text:
            return "std::string";
    }
    return "empty";
}
