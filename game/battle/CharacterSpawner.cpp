#include "game/battle/CharacterSpawner.h"
