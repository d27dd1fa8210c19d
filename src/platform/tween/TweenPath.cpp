#include "platform/tween/TweenPath.h"

#include <algorithm>

namespace engine {
namespace {

Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

}  // namespace

void TweenPath::Prepare(std::span<const Vector3> waypoints, PathType type, int resolution) {
    m_Type = type;
    m_Resolution = type == PathType::Linear ? 1 : std::max(1, resolution);
    m_Points.clear();
    m_Points.reserve(waypoints.size() + 1);
    m_Points.emplace_back(0.0f);
    m_Points.insert(m_Points.end(), waypoints.begin(), waypoints.end());
    const std::size_t samples = waypoints.size() * static_cast<std::size_t>(m_Resolution) + 1;
    m_Params.clear();
    m_Params.reserve(samples);
    m_Lengths.clear();
    m_Lengths.reserve(samples);
    m_Length = 0.0f;
}

void TweenPath::Begin(const Vector3& start) {
    if (m_Points.empty()) m_Points.push_back(start);
    m_Points[0] = start;
    m_Params.clear();
    m_Lengths.clear();
    m_Params.push_back(0.0f);
    m_Lengths.push_back(0.0f);
    const std::size_t segments = m_Points.size() - 1;
    Vector3 previous = start;
    float length = 0.0f;
    for (std::size_t segment = 0; segment < segments; ++segment) {
        for (int step = 1; step <= m_Resolution; ++step) {
            const float param =
                static_cast<float>(segment) + static_cast<float>(step) / static_cast<float>(m_Resolution);
            const Vector3 point = PointAt(param);
            length += glm::distance(previous, point);
            m_Params.push_back(param);
            m_Lengths.push_back(length);
            previous = point;
        }
    }
    m_Length = length;
}

void TweenPath::Clear() {
    m_Points.clear();
    m_Params.clear();
    m_Lengths.clear();
    m_Length = 0.0f;
}

Vector3 TweenPath::PointAt(float param) const {
    const std::size_t last = m_Points.size() - 1;
    if (last == 0 || !(param > 0.0f)) return m_Points.front();
    const float maxParam = static_cast<float>(last);
    if (param >= maxParam) return m_Points.back();
    const auto segment = static_cast<std::size_t>(param);
    const float t = param - static_cast<float>(segment);
    const Vector3& p1 = m_Points[segment];
    const Vector3& p2 = m_Points[segment + 1];
    if (m_Type == PathType::Linear) return p1 * (1.0f - t) + p2 * t;
    // The ends are mirrored so the curve starts and ends heading along its first and last segment.
    const Vector3 p0 = segment > 0 ? m_Points[segment - 1] : 2.0f * p1 - p2;
    const Vector3 p3 = segment + 2 <= last ? m_Points[segment + 2] : 2.0f * p2 - p1;
    return CatmullRom(p0, p1, p2, p3, t);
}

Vector3 TweenPath::Evaluate(float fraction) const {
    if (m_Points.empty()) return Vector3(0.0f);
    if (!(fraction > 0.0f) || m_Lengths.size() < 2 || !(m_Length > 0.0f)) return m_Points.front();
    if (fraction >= 1.0f) return m_Points.back();
    const float distance = fraction * m_Length;
    // First sample at or past the distance; the one before it starts the interval.
    const auto it = std::lower_bound(m_Lengths.begin(), m_Lengths.end(), distance);
    const auto found = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - m_Lengths.begin()));
    const std::size_t upper = std::min(found, m_Lengths.size() - 1);
    const std::size_t lower = upper - 1;
    const float span = m_Lengths[upper] - m_Lengths[lower];
    const float local = span > 0.0f ? (distance - m_Lengths[lower]) / span : 0.0f;
    const float param = m_Params[lower] + (m_Params[upper] - m_Params[lower]) * local;
    return PointAt(param);
}

}  // namespace engine
