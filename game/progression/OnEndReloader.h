#pragma once
// Ends a battle scene with a shake and restarts it: closes the outcome windows at once (so their
// buttons are not live while the battle reloads), lengthens the camera shake when little of it
// is left, then opens the same scene again directly, without the loader's transition. The
// rematch is a battle of its own progress number (its seed that number's), against the same
// opponent on the same level.
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace dh {

class OnEndReloader : public Component {
public:
    void OnEndReload();

private:
    Sequence ReloadAfterPause();
};

}  // namespace dh
