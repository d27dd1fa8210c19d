// The device store's file as the game opens it at start-up.
#include <filesystem>
#include <string>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Log.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

bool StoreReadsBackWhatItWrites(const std::string& file) {
    engine::KeyValueStore store;
    if (!store.Open(file)) return false;
    store.SetInt("fuzz.int", -7);
    store.SetFloat("fuzz.float", 1.5f);
    store.SetString("fuzz.text", "probe ✓");
    if (!store.Save()) return false;
    engine::KeyValueStore again;
    return again.Open(file) && again.GetInt("fuzz.int") == -7 && again.GetFloat("fuzz.float") == 1.5f &&
           again.GetString("fuzz.text") == "probe ✓";
}

}  // namespace

bool StoreFile(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = Folder("store");
    const fs::path file = folder / "prefs.json";
    const fs::path damaged = folder / "prefs.json.damaged";
    Remove(damaged);
    Remove(folder / "prefs.json.tmp");
    const std::string input = Bytes(data, size);
    WriteFile(file, input);

    bool clean = true;
    {
        engine::LogCapture capture;
        engine::KeyValueStore store;
        if (store.Open(file.string())) {
            // Understood: left as it was and nothing logged as an error.
            clean = ReadFile(file) == input && !fs::exists(damaged) && capture.Count(engine::LogLevel::Error) == 0;
        } else {
            // Not understood: moved aside whole, said so, and the store starts empty.
            clean = !fs::exists(file) && ReadFile(damaged) == input && LoggedErrorNaming(capture, file.string()) &&
                    !store.HasKey("fuzz.int");
        }
    }
    return StoreReadsBackWhatItWrites(file.string()) && clean;
}

}  // namespace fuzz
