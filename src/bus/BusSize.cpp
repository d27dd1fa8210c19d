#include "bus/BusSize.h"

#include <algorithm>

#include "platform/core/MathUtil.h"

BusSize::BusSize(float width, float length, float smallestX, float smallestZ)
    : m_Width(width), m_Length(length), m_SmallestX(smallestX), m_SmallestZ(smallestZ) {
    // Written as the contact box is grown, term for term, so both give the same float.
    m_FootprintX = smallestX + width * (FullWidth - smallestX);
    m_FootprintZ = smallestZ + length * (FullLength - smallestZ);
    CountPlaces();
}

BusSize::BusSize(Measured, float footprintX, float footprintZ, float width)
    : m_Width(width),
      m_SmallestX(footprintX),
      m_SmallestZ(footprintZ),
      m_FootprintX(footprintX),
      m_FootprintZ(footprintZ) {
    CountPlaces();
}

BusSize BusSize::OfFootprint(float footprintX, float footprintZ, float width) {
    return {Measured{}, footprintX, footprintZ, width};
}

void BusSize::CountPlaces() {
    m_Columns = engine::Mathf::RoundToInt(m_FootprintX / SeatPitch);
    m_Rows = engine::Mathf::RoundToInt(m_FootprintZ / SeatPitch);
    // A box too small for three rows would count negative places; it simply has no room.
    m_Seats = std::max(m_Columns * (m_Rows - 2), 0);
    std::int32_t extra = 2 * (m_Rows - 2) + 4 * m_Columns;
    if (m_Width >= 0.5f) extra += 6;
    if (m_Width >= 0.6f) extra += 2 * m_Rows - 8;
    m_ExtraPlaces = std::max(extra, 0);
}
