#pragma once
// One thing a player's device does, as the automation driver hands it to the backend: a finger
// (or the mouse, finger 0) going down, moving or lifting at a point of the reference canvas, a
// key pressed by its name, or text typed. The backend turns it into its own input events, so it
// takes the path a real device's events take.
#include <string>

#include "platform/core/Vec.h"

namespace dh {

struct DeviceInput {
    enum class Kind { Down, Move, Up, Key, Text };
    Kind kind = Kind::Down;
    long long finger = 1;  // 0: the mouse
    Vec2 at;               // on the reference canvas
    std::string text;      // the key's name, or the text typed
};

}  // namespace dh
