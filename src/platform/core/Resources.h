#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace engine {

// Content by resource path: "Prefabs/Road-Base" is assets/Resources/Prefabs/Road-Base.json and
// holds either a template (an object tree) or an asset ({"asset": "TypeName", fields...}).
// A malformed file yields an empty result and one error line naming the file and the place inside
// it; a missing one yields an empty result quietly (the caller knows how to report it). Nothing here
// throws. Loaded content is cached until the world ends.
class Resources {
public:
    // The template's root (kept out of every scene; instantiate it to use it), or null.
    static GameObject* LoadTemplate(const std::string& path);
    // The first component of type T on the template's root, or the asset of type T.
    template <typename T>
    static T* Load(const std::string& path);
    static Asset* LoadAsset(const std::string& path);
    static bool Exists(const std::string& path);
    // The file exists but failed to load; its error has been logged once already.
    static bool IsBroken(const std::string& path);

    // A scene file ("Scenes/Boot" is assets/Scenes/Boot.json) built into a scene.
    static bool LoadSceneInto(const std::string& path, World::SceneData& scene);
    static bool SceneExists(const std::string& path);

    // Builds a template from JSON text (tests, tools); `file` names it in errors.
    static GameObject* TemplateFromJson(const nlohmann::json& node, const std::string& file);

    static std::string FileFor(const std::string& path);
    // Forgets cached content (the objects themselves go with the world).
    static void ClearCache();
};

template <typename T>
T* Resources::Load(const std::string& path) {
    if constexpr (std::is_base_of_v<Asset, T>) {
        return dynamic_cast<T*>(LoadAsset(path));
    } else if constexpr (std::is_same_v<T, GameObject>) {
        return LoadTemplate(path);
    } else {
        GameObject* root = LoadTemplate(path);
        return root != nullptr ? root->GetComponent<T>() : nullptr;
    }
}

}  // namespace engine
