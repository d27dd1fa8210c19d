// Every type the shipped content names is registered by the start-up's folder lists: a component
// or asset type whose folder forgot it would otherwise surface only when that file is loaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "flow/boot/RegisterAllTypes.h"
#include "platform/core/TypeRegistry.h"

namespace {

namespace fs = std::filesystem;
using engine::TypeInfo;

struct Named {
    std::set<std::string> components;
    std::set<std::string> assets;
};

// "type" of every entry of a "components" array, anywhere in the document, and a top-level "asset".
void Collect(const nlohmann::json& node, Named& named) {
    if (node.is_object()) {
        const auto components = node.find("components");
        if (components != node.end() && components->is_array())
            for (const auto& component : *components)
                if (component.is_object() && component.contains("type") && component["type"].is_string())
                    named.components.insert(component["type"].get<std::string>());
        for (const auto& [key, value] : node.items()) Collect(value, named);
    } else if (node.is_array()) {
        for (const auto& value : node) Collect(value, named);
    }
}

// Type name -> the first file naming it, for the failure message.
std::map<std::string, std::string> NamesIn(const fs::path& root, bool assets) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_discarded()) continue;
        Named named;
        Collect(json, named);
        if (json.is_object() && json.contains("asset") && json["asset"].is_string())
            named.assets.insert(json["asset"].get<std::string>());
        for (const std::string& name : assets ? named.assets : named.components)
            out.emplace(name, fs::relative(entry.path(), root).generic_string());
    }
    return out;
}

TEST(ContentTypes, EveryTypeTheContentNamesIsRegisteredAsItsKind) {
    crowdbus::RegisterAllTypes();
    const struct {
        bool assets;
        TypeInfo::Kind kind;
        const char* what;
        std::size_t atLeast;  // what the shipped content holds, so an empty walk cannot pass
    } cases[] = {
        {false, TypeInfo::Kind::Component, "component", 20},
        {true, TypeInfo::Kind::Asset, "asset", 3},
    };
    for (const auto& c : cases) {
        const auto names = NamesIn(CROWDBUS_ASSETS_DIR, c.assets);
        EXPECT_GE(names.size(), c.atLeast) << c.what << " types named by the shipped content";
        for (const auto& [name, file] : names) {
            const TypeInfo* type = engine::TypeRegistry::Instance().Find(name);
            if (type == nullptr) {
                ADD_FAILURE() << file << " names " << c.what << " type \"" << name
                              << "\", which no folder's RegisterTypes registers";
                continue;
            }
            EXPECT_EQ(type->GetKind(), c.kind) << name << " (in " << file << ")";
        }
    }
}

}  // namespace
