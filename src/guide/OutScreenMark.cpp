/*
 * Works out where a line from the screen's centre to an off-screen object crosses the edge of the
 * usable screen, and turns an interface object towards a direction. The usable area is the screen
 * less a width and a height offset, which the corner functions apply equally on opposite sides.
 * TryGetIntersectPoint projects the world position, then OnLinearAlgebra tries the four sides
 * through GetPoint. The offsets are shared by all callers, so changing one moves the edges for
 * everyone.
 */
#include "guide/OutScreenMark.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace MOLVE::UIFramework {
namespace {

struct Offsets {
    float width = 0;
    float height = 0;
};

// The offsets are held as a service of the World rather than in a static of this code. The getters
// check that a World exists and give 0 without one, so the corner functions then describe the full
// screen.
Offsets& State() {
    return engine::World::Get().Service<Offsets>();
}
float Width() {
    return static_cast<float>(engine::Screen::width());
}
float Height() {
    return static_cast<float>(engine::Screen::height());
}

}  // namespace

float OutScreenMark::WidthOffset() {
    return engine::World::Exists() ? State().width : 0.0f;
}
float OutScreenMark::HeightOffset() {
    return engine::World::Exists() ? State().height : 0.0f;
}
void OutScreenMark::SetWidthOffset(float value) {
    State().width = value;
}
void OutScreenMark::SetHeightOffset(float value) {
    State().height = value;
}

engine::Vector2 OutScreenMark::ScreenLeftBottom() {
    return {WidthOffset(), HeightOffset()};
}
engine::Vector2 OutScreenMark::ScreenRightBottom() {
    return {Width() - WidthOffset(), HeightOffset()};
}
engine::Vector2 OutScreenMark::ScreenLeftTop() {
    return {WidthOffset(), Height() - HeightOffset()};
}
engine::Vector2 OutScreenMark::ScreenRightTop() {
    return {Width() - WidthOffset(), Height() - HeightOffset()};
}
engine::Vector2 OutScreenMark::ScreenCenter() {
    return {Width() / 2.0f, Height() / 2.0f};
}

// The edges count as inside, so a point exactly on the border gets no crossing from
// TryGetIntersectPoint.
bool OutScreenMark::InScreen(const engine::Vector2& p) {
    const engine::Vector2 lb = ScreenLeftBottom();
    const engine::Vector2 rt = ScreenRightTop();
    return lb.x <= p.x && p.x <= rt.x && lb.y <= p.y && p.y <= rt.y;
}

// True means the position is off screen and point holds the crossing in pixels. With no camera, a
// position on screen or no crossing it returns false, and point is zero.
bool OutScreenMark::TryGetIntersectPoint(const engine::Vector3& position, engine::Vector3& point) {
    point = engine::Vector3(0, 0, 0);
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return false;
    const engine::Vector3 screen = camera->WorldToScreenPoint(position);
    const engine::Vector2 p{screen.x, screen.y};
    if (InScreen(p)) return false;
    return OnLinearAlgebra(ScreenCenter(), p, point);
}

// The sides are tried left, right, top, bottom and the first hit wins, so a line through a corner
// is reported on the left or right side.
bool OutScreenMark::OnLinearAlgebra(const engine::Vector2& pos1, const engine::Vector2& pos2,
                                    engine::Vector3& target) {
    if (GetPoint(pos1, pos2, ScreenLeftBottom(), ScreenLeftTop(), target)) return true;
    if (GetPoint(pos1, pos2, ScreenRightBottom(), ScreenRightTop(), target)) return true;
    if (GetPoint(pos1, pos2, ScreenLeftTop(), ScreenRightTop(), target)) return true;
    if (GetPoint(pos1, pos2, ScreenLeftBottom(), ScreenRightBottom(), target)) return true;
    target = engine::Vector3(0, 0, 0);
    return false;
}

bool OutScreenMark::GetPoint(const engine::Vector2& pos1, const engine::Vector2& pos2,
                             const engine::Vector2& pos3, const engine::Vector2& pos4,
                             engine::Vector3& target) {
    target = engine::Vector3(0, 0, 0);
    const engine::Vector2 d1 = pos2 - pos1;
    const engine::Vector2 d2 = pos4 - pos3;
    const float denominator = d1.x * d2.y - d1.y * d2.x;
    if (std::abs(denominator) < 1e-9f) return false;
    // Solves for t, the fraction of the way from pos1 to pos2. From (500, 300) to (1500, 300)
    // against a right side at x = 1000 and 600 high, the denominator is 600000 and t is 300000 /
    // 600000 = 0.5, giving (1000, 300).
    const float t = ((pos3.x - pos1.x) * d2.y - (pos3.y - pos1.y) * d2.x) / denominator;
    const engine::Vector2 p = pos1 + d1 * t;
    if (p.x < 0 || p.y < 0 || p.x > Width() || p.y > Height()) return false;
    // The formula treats both as endless lines. In the same example a left side at x = 0 gives t =
    // -0.5 and the point (0, 300), which is on screen but behind pos1, and this test rejects it.
    if (!GetOnLine(pos1, pos2, p)) return false;
    target = engine::Vector3(p.x, p.y, 0);
    return true;
}

// A point lies between the ends when its distances to both add up to the length of the segment;
// 0.001 allows for rounding.
bool OutScreenMark::GetOnLine(const engine::Vector2& pos1, const engine::Vector2& pos2,
                              const engine::Vector2& pos3) {
    return std::abs(glm::distance(pos1, pos3) + glm::distance(pos2, pos3) - glm::distance(pos1, pos2)) <=
           0.001f;
}

// Finds the shortest turn from lookAxis to dir and applies it with the y angle set to zero. A
// lookAxis of (0, 1, 0) and a dir of (1, 0, 0) give 90 degrees about (0, 0, -1). If either vector
// has no length, the object is left as it was.
void OutScreenMark::UILookAt(engine::Transform& ctrlObj, const engine::Vector3& dir,
                             const engine::Vector3& lookAxis) {
    const float la = glm::length(lookAxis);
    const float ld = glm::length(dir);
    if (!(la > 0) || !(ld > 0)) return;
    const engine::Vector3 from = lookAxis / la;
    const engine::Vector3 to = dir / ld;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const float cosine = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
    engine::Vector3 axis = glm::cross(from, to);
    if (glm::length(axis) < 1e-6f) {
        // Parallel: no turn, or half a turn about any axis square to lookAxis.
        axis = std::abs(from.x) < 0.9f ? glm::cross(from, engine::Vector3(1, 0, 0))
                                       : glm::cross(from, engine::Vector3(0, 1, 0));
    }
    const engine::Quaternion turn =
        engine::Quat::AngleAxis(glm::degrees(std::acos(cosine)), glm::normalize(axis));
    const engine::Vector3 euler = engine::Quat::EulerAngles(turn);
    ctrlObj.SetEulerAngles({euler.x, 0, euler.z});
}

}  // namespace MOLVE::UIFramework
