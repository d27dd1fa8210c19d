#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"

// A testing aid: P freezes the game and saves a screenshot into a folder per screen size, O lets
// the game run again.
class ScreenShot : public engine::Component {
public:
    // "<data directory>/<product>_Screenshot/<W>x<H>". Screenshots always go under the data
    // directory: characters of the product name that could leave it become '_'.
    static std::string ScreenshotFolder(std::string_view dataDirectory, std::string_view productName,
                                        int width, int height);
    // A version-4 GUID in its hyphenated form, drawn from the engine's generator.
    static std::string NewGuid();

    // Freezes the game and captures the screen; true when the file was written.
    bool Capture();

protected:
    void Update() override;
};
