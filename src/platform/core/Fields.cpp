#include "platform/core/Fields.h"

#include <cstdio>

namespace engine {

std::string NumberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

std::string NumberRange::Text() const {
    return std::string(minOpen ? "(" : "[") + NumberText(min) + ", " + NumberText(max) +
           (maxOpen ? ")" : "]");
}

namespace {

// Every number inside a content value, wherever it sits (a vector's components, a struct's members).
void CheckNumbers(const nlohmann::json& value, const NumberRange& range, LoadContext& ctx) {
    if (value.is_number()) {
        const double v = value.get<double>();
        if (!range.Contains(v)) ctx.Fail(NumberText(v) + " is outside " + range.Text());
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            LoadContext::Scope scope(ctx, std::to_string(i));
            CheckNumbers(value[i], range, ctx);
        }
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            LoadContext::Scope scope(ctx, it.key());
            CheckNumbers(it.value(), range, ctx);
        }
    }
}

void CollectOutOfRange(const nlohmann::json& value, const NumberRange& range, const std::string& where,
                       std::vector<std::string>& problems) {
    if (value.is_number()) {
        const double v = value.get<double>();
        if (!range.Contains(v))
            problems.push_back(where + " is " + NumberText(v) + ", outside " + range.Text());
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            CollectOutOfRange(value[i], range, where + "/" + std::to_string(i), problems);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            CollectOutOfRange(it.value(), range, where + "/" + it.key(), problems);
    }
}

}  // namespace

void FieldBase::CheckLimits(const nlohmann::json& value, LoadContext& ctx) const {
    // The count first: ten thousand entries are refused before any of them is read.
    if (m_MaxCount && value.is_array() && value.size() > *m_MaxCount)
        ctx.Fail(std::to_string(value.size()) + " entries, more than the " + std::to_string(*m_MaxCount) +
                 " allowed");
    if (m_Range) CheckNumbers(value, *m_Range, ctx);
}

std::vector<std::string> FieldBase::LimitProblems(const void* owner) const {
    std::vector<std::string> problems;
    if (!m_MaxCount && !m_Range) return problems;
    const nlohmann::json value = Describe(owner);
    if (m_MaxCount && value.is_array() && value.size() > *m_MaxCount)
        problems.push_back(m_Name + " has " + std::to_string(value.size()) + " entries, more than the " +
                           std::to_string(*m_MaxCount) + " allowed");
    if (m_Range) CollectOutOfRange(value, *m_Range, m_Name, problems);
    return problems;
}

std::vector<std::string> LimitProblems(const FieldList& fields, const void* owner) {
    std::vector<std::string> problems;
    for (const auto& field : fields) {
        std::vector<std::string> own = field->LimitProblems(owner);
        problems.insert(problems.end(), own.begin(), own.end());
    }
    return problems;
}

}  // namespace engine
