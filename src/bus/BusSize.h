#pragma once

#include <cstdint>

// The bus's size and the room it gives. Width and length run from 0 (the smallest bus) to 1 (full
// size); the contact box grows linearly from its smallest footprint to 3 x 5.5 units, and the box
// is what the seats are counted on: one seat per 0.4 units each way, less the front and back
// rows, with extra standing places along the sides and, on a wide bus, down the aisle.
class BusSize {
public:
    static constexpr float SeatPitch = 0.4f;
    static constexpr float FullWidth = 3.0f;
    static constexpr float FullLength = 5.5f;

    BusSize() : BusSize(0.0f, 0.0f, 0.0f, 0.0f) {}
    // smallestX, smallestZ: the contact box's footprint at width and length 0.
    BusSize(float width, float length, float smallestX, float smallestZ);
    // The room of a footprint measured as it is, for a body of the given width.
    static BusSize OfFootprint(float footprintX, float footprintZ, float width);

    BusSize WithWidth(float width) const { return {width, m_Length, m_SmallestX, m_SmallestZ}; }
    BusSize WithLength(float length) const { return {m_Width, length, m_SmallestX, m_SmallestZ}; }
    BusSize WithSmallestFootprint(float x, float z) const { return {m_Width, m_Length, x, z}; }

    float Width() const { return m_Width; }
    float Length() const { return m_Length; }
    float FootprintX() const { return m_FootprintX; }
    float FootprintZ() const { return m_FootprintZ; }
    std::int32_t Columns() const { return m_Columns; }
    std::int32_t Rows() const { return m_Rows; }
    // Places that do not bulge the body; never negative.
    std::int32_t Seats() const { return m_Seats; }
    // Places past the seats, filled by bulging the body; never negative.
    std::int32_t ExtraPlaces() const { return m_ExtraPlaces; }
    std::int32_t Capacity() const { return m_Seats + m_ExtraPlaces; }

    bool operator==(const BusSize&) const = default;

private:
    struct Measured {};
    BusSize(Measured, float footprintX, float footprintZ, float width);
    void CountPlaces();

    float m_Width = 0.0f;
    float m_Length = 0.0f;
    float m_SmallestX = 0.0f;
    float m_SmallestZ = 0.0f;
    float m_FootprintX = 0.0f;
    float m_FootprintZ = 0.0f;
    std::int32_t m_Columns = 0;
    std::int32_t m_Rows = 0;
    std::int32_t m_Seats = 0;
    std::int32_t m_ExtraPlaces = 0;
};
