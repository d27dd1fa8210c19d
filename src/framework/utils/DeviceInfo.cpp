#include "framework/utils/DeviceInfo.h"

#include "platform/core/Screen.h"

DeviceInfo::DeviceType DeviceInfo::DeviceFor(int width, int height) {
    const float r = static_cast<float>(height) / static_cast<float>(width);
    if (r > 1.3f && r < 1.4f) return DeviceType::iPad;
    if (r > 1.7f && r < 1.8f) return DeviceType::Normal;
    if (r > 1.8f && r < 2.1f) return DeviceType::AndroidNarrow;
    if (r > 2.1f && r < 2.2f) return DeviceType::iPhoneX;
    if (r > 2.2f) return DeviceType::SuperNarrow;
    if (r == 1.25f) return DeviceType::Ads;
    return DeviceType::Normal;
}

DeviceInfo::DeviceType DeviceInfo::CurrentDevice() {
    return DeviceFor(engine::Screen::width(), engine::Screen::height());
}

bool DeviceInfo::IsEditor() {
#if defined(__ANDROID__) || defined(__APPLE__) && defined(TARGET_OS_IPHONE)
    return false;
#else
    return true;
#endif
}
