#pragma once

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool operator==(const Rect&) const = default;
};

// The screen in pixels, y from the bottom. Headless runs keep a portrait phone screen.
class Screen {
public:
    static int width() { return s_Width; }
    static int height() { return s_Height; }
    static float dpi() { return s_Dpi; }
    static Rect safeArea() { return s_SafeArea.width > 0 ? s_SafeArea : Rect{0, 0, float(s_Width), float(s_Height)}; }
    static void SetSize(int width, int height) {
        s_Width = width;
        s_Height = height;
    }
    static void SetSafeArea(const Rect& area) { s_SafeArea = area; }
    static void SetDpi(float dpi) { s_Dpi = dpi; }

private:
    static inline int s_Width = 1080;
    static inline int s_Height = 1920;
    static inline float s_Dpi = 401;
    static inline Rect s_SafeArea{};
};

}  // namespace engine
