#include "framework/config/ClassInfo.h"

#include <utility>

#include "framework/config/ClassObject.h"

ClassInfo::ClassInfo(std::string name, std::string fullName, std::type_index id, Create create,
                     Destroy destroy, Raise raise)
    : m_Name(std::move(name)),
      m_FullName(std::move(fullName)),
      m_Id(id),
      m_Create(create),
      m_Destroy(destroy),
      m_Raise(raise) {}

const ClassField* ClassInfo::FindField(std::string_view name) const {
    for (const auto& field : m_Fields)
        if (field->Name() == name) return field.get();
    return nullptr;
}

ClassObject ClassInfo::CreateInstance() const {
    if (m_Create == nullptr) return {};
    return ClassObject(this, m_Create());
}
