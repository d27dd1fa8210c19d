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

    {
        engine::LogCapture capture;
        engine::KeyValueStore store;
        if (store.Open(file.string())) {
            // Understood: left as it was and nothing logged as an error.
            if (ReadFile(file) != input)
                return Broken("a file the store understood was changed by opening it");
            if (fs::exists(damaged)) return Broken("a file the store understood was also set aside");
            if (capture.Count(engine::LogLevel::Error) != 0)
                return Broken("a file the store understood logged an error");
        } else {
            // Damaged: the file as it was is copied aside and said so. Damage to the whole file moves
            // it away and the store starts empty; damage to some entries leaves the file for the next
            // save to rewrite with the entries that were good.
            if (ReadFile(damaged) != input) return Broken("the set-aside copy differs from the damaged file");
            if (!LoggedErrorNaming(capture, file.string())) return Broken("a damaged file was not logged");
            if (fs::exists(file)) {
                if (ReadFile(file) != input) return Broken("a partly damaged file was changed before a save");
            } else if (store.HasKey("fuzz.int")) {
                return Broken("a store started from a damaged file is not empty");
            }
        }
    }
    return StoreReadsBackWhatItWrites(file.string()) || Broken("the store does not read back what it wrote");
}

}  // namespace fuzz
