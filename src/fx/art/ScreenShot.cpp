/*
 * Saves a PNG of the screen on a key press and stops game time while doing so. Update watches the
 * keys; Capture sets the time scale to 0, builds the folder and file names with the static
 * helpers, asks the renderer for the image and checks that the file exists. Capture does not put
 * the time scale back, so the game stays frozen until O sets it to 1.
 */
#include "fx/art/ScreenShot.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "framework/utils/Extend.h"
#include "platform/core/Fields.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"

namespace {

// Works byte by byte, so a character stored as several bytes becomes several underscores. Dots and
// slashes are replaced too, which keeps the result a single folder name: "A/B" gives "A_B" and
// ".." gives "__".
std::string SafeFolderName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == ' ';
        safe += plain ? c : '_';
    }
    return safe;
}

// Files only: a folder of screenshots may hold other folders the count has no business with.
int CountFiles(const std::string& folder) {
    // The error code overloads do not throw: a folder that cannot be opened counts as 0, and an
    // error midway ends the loop with the count so far.
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) ++count;
    return count;
}

}  // namespace

std::string ScreenShot::ScreenshotFolder(std::string_view dataDirectory, std::string_view productName,
                                         int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return engine::Paths::Join(
        engine::Paths::Join(dataDirectory, SafeFolderName(productName) + "_Screenshot"), size);
}

std::string ScreenShot::NewGuid() {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::array<int, 32> digits{};
    for (int& d : digits) d = engine::Random::Range(0, 16);
    digits[12] = 4;                       // version 4
    // Keeps two random bits and adds 8, so the digit is 8, 9, a or b: a drawn 7 gives 8 + 3 = 11,
    // written "b".
    digits[16] = 8 + (digits[16] & 0x3);  // the RFC variant
    std::string guid;
    guid.reserve(36);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) guid += '-';
        guid += kHex[static_cast<std::size_t>(digits[i])];
    }
    return guid;
}

bool ScreenShot::Capture() {
    engine::Time::SetTimeScale(0);
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string folder =
        ScreenshotFolder(engine::Paths::PersistentDataPath(), engine::Paths::ProductName(), width, height);
    const std::string file = size + "_" + NewGuid() + ".png";
    if (!engine::Paths::EnsureDirectory(folder)) return false;
    // Counted before the capture, so the success line adds 1 for the new file.
    const int count = CountFiles(folder);
    const std::string path = engine::Paths::Join(folder, file);

    engine::Renderer* renderer = engine::World::Exists() ? engine::World::Get().GetRenderer() : nullptr;
    std::error_code error;
    if (renderer == nullptr || !renderer->CaptureScreenshot(path) ||
        !std::filesystem::is_regular_file(path, error)) {
        Extend::Warn("Screenshot not saved: nothing was captured to " + path);
        return false;
    }
    Extend::Log("***截图成功:" + file + "  |***存放路径" + folder + "  |***该尺寸数量" +
                std::to_string(count + 1));
    return true;
}

void ScreenShot::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::P)) Capture();
    if (engine::Input::GetKeyDown(engine::KeyCode::O)) engine::Time::SetTimeScale(1);
}

CROWDBUS_REGISTER_COMPONENT(ScreenShot)
