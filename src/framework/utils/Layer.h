#pragma once

// The physics layers contact handlers test and set; the numbers match the content's layer set-up.
class Layer {
public:
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int Player = 6;
    static constexpr int Passenger = 7;
    static constexpr int Ground = 8;
    static constexpr int OnBus = 9;
};
