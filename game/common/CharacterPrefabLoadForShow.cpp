/*
 * Looks up a player template by key code, creates a copy of it in the scene and fits that copy to
 * the menu canvas. OnScreenCharObject then points to the copy, or to nothing when the lookup
 * fails.
 */
#include "game/common/CharacterPrefabLoadForShow.h"

#include "game/common/CharactersData.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace dh {

void CharacterPrefabLoadForShow::LoadCharacterPrefab(const std::string& charKeyCode) {
    Scene& scene = *GetScene();
    CharactersData* characters = scene.Find<CharactersData>(true);
    Object* original = characters ? characters->FindPlayerObjectByKeyCode(charKeyCode) : nullptr;
    if (!original) {
        OnScreenCharObject = nullptr;
        return;
    }
    Object& copy = scene.Create(*original);
    OnScreenCharObject = &copy;
    if (MainCanvas) {
        Vec3 world = copy.WorldPosition();
        copy.SetParent(MainCanvas);
        copy.SetWorldPosition(world);
    }
    // Size and height are computed from the template's own values, so the reparenting above can't
    // affect them. A template at y = -2.25 ends up at (-2.25 + 2.75) * 110 = 55.
    copy.localScale = {original->localScale.x * 110, original->localScale.y * 110,
                       original->localScale.z * 110};
    copy.localPosition = {38.5f, (original->localPosition.y + 2.75f) * 110, 10};
}

void CharacterPrefabLoadForShow::RemapReferences(const ReferenceMap& map) {
    map.Remap(MainCanvas);
    map.Remap(OnScreenCharObject);
}

}  // namespace dh
