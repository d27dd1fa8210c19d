#pragma once

// The physics layers contact handlers test and set; the numbers match the content's layer set-up.
class Layer {
public:
    static inline int Default = 0;
    static inline int TransparentFX = 1;
    static inline int IgnoreRaycast = 2;
    static inline int Water = 4;
    static inline int UI = 5;
    static inline int Player = 6;
    static inline int Passenger = 7;
    static inline int Ground = 8;
    static inline int OnBus = 9;
};
