#pragma once

#include <span>
#include <vector>

#include "platform/core/MathUtil.h"

namespace engine {

enum class PathType {
    Linear,      // straight segments between the points
    CatmullRom,  // a smooth curve through the points
};

// The geometry of a path tween: the object's position when the tween starts, then the waypoints.
// Positions are looked up by the fraction of the path's length travelled, so the object moves at
// an even speed whatever the spacing of the points.
class TweenPath {
public:
    // Keeps the waypoints and reserves every table, so Begin allocates nothing. `resolution` is the
    // number of samples per segment used to measure a curve; a linear path is measured exactly.
    void Prepare(std::span<const Vector3> waypoints, PathType type, int resolution);
    // Measures the path from `start` through the waypoints.
    void Begin(const Vector3& start);
    void Clear();

    // Position at a fraction of the length, clamped to [0, 1]; the ends are exact.
    Vector3 Evaluate(float fraction) const;
    float Length() const { return m_Length; }
    std::size_t WaypointCount() const { return m_Points.empty() ? 0 : m_Points.size() - 1; }
    // Whether its tables hold storage from an earlier path.
    bool HasStorage() const { return m_Points.capacity() > 0; }

private:
    Vector3 PointAt(float param) const;

    // m_Points[0] is the start, filled in by Begin.
    std::vector<Vector3> m_Points;
    // Samples along the path: curve parameter (segment index + local t) and length so far.
    std::vector<float> m_Params;
    std::vector<float> m_Lengths;
    PathType m_Type = PathType::Linear;
    int m_Resolution = 1;
    float m_Length = 0.0f;
};

}  // namespace engine
