#include "framework/config/DLLExtend.h"

#include "framework/config/ClassRegistry.h"

const ClassInfo* DLLExtend::GetConfigTypeByAssembley(std::string_view className) {
    const ClassRegistry& registry = ClassRegistry::Instance();
    // An exact name wins, so "Width" finds Width even if some "WidthGate" is declared first.
    if (const ClassInfo* exact = registry.FindByName(className)) return exact;
    for (const ClassInfo* info : registry.All())
        if (info->Name().find(className) != std::string::npos) return info;
    return nullptr;
}
