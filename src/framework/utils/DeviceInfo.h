#pragma once

#include <cstdint>

class DeviceInfo {
public:
    enum class DeviceType : std::int32_t {
        iPad = 0,
        Normal = 1,
        AndroidNarrow = 2,
        iPhoneX = 3,
        SuperNarrow = 4,
        Ads = 5
    };

    // The screen's aspect class, from height / width.
    static DeviceType CurrentDevice();
    static DeviceType DeviceFor(int width, int height);
    // A desktop build is the nearest thing this game has to running inside an editor.
    static bool IsEditor();
};
