#pragma once

// Something the player picks up with the pointer and drags across the ground.
class IDrag {
public:
    virtual ~IDrag() = default;
    virtual void OnDragDown() = 0;
    virtual void OnDragUp() = 0;
    virtual void OnDrag() = 0;

protected:
    IDrag() = default;
    IDrag(const IDrag&) = default;
    IDrag& operator=(const IDrag&) = default;
};
