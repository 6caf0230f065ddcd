#pragma once
// Marks the place of the character spawner in scenes that carry one; it holds nothing and does
// nothing, the catalogue creates the fighters.
#include "platform/core/Component.h"

namespace dh {

class CharacterSpawner : public Component {};

}  // namespace dh
