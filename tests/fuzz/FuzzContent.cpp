// A resource file loaded by resource path, as templates, levels and events are.
#include <filesystem>
#include <string>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "flow/boot/RegisterAllTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// An assets folder whose resources are the shipped ones plus the input, so references such as
// "res:Prefabs/Gate" resolve as they do in the game.
const fs::path& ContentRoot() {
    static const fs::path root = [] {
        const fs::path shipped = CROWDBUS_ASSETS_DIR;
        const fs::path assets = Folder("assets");
        fs::create_directories(assets / "Resources" / "Fuzz");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "Resources")
                fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(shipped / "Resources"))
            fs::create_directory_symlink(entry.path(), assets / "Resources" / entry.path().filename());
        return assets;
    }();
    return root;
}

}  // namespace

bool ContentFile(const std::uint8_t* data, std::size_t size) {
    // As the game's start-up does (the fuzzer has its own main); later calls change nothing.
    crowdbus::RegisterAllTypes();
    const fs::path& assets = ContentRoot();
    const fs::path file = assets / "Resources" / "Fuzz" / "Input.json";
    WriteFile(file, Bytes(data, size));
    std::string broken;
    {
        engine::WorldConfig config;
        config.assetsDirectory = assets.string();
        engine::World world(config);
        engine::Resources::ClearCache();
        engine::LogCapture capture;
        // The game asks for levels and events as assets and for everything else as templates; a
        // file is one or the other, and the wrong question is answered quietly with nothing.
        const engine::Asset* asset = engine::Resources::LoadAsset("Fuzz/Input");
        const engine::GameObject* root = engine::Resources::LoadTemplate("Fuzz/Input");
        if (asset != nullptr && root != nullptr)
            broken = "one file loaded both as an asset and as a template";
        if (asset == nullptr && root == nullptr && !LoggedErrorNaming(capture, "Fuzz/Input.json"))
            broken = "a file that did not load was not logged";
        engine::Resources::ClearCache();
    }
    return broken.empty() || Broken(broken);
}

}  // namespace fuzz
