#pragma once
// The end of the battle scene: the win and lose windows with their ways out (level map, main
// menu, rematch) and the case, new-level and secret-character announcements, all hidden until a
// fighter dies, each popping up with its "show" animation. Also gives the scene what those
// windows lean on when the scene itself has none: the scene loader, the language store, the
// leaderboard sender, the end-of-battle reload and the secret-character check.
namespace dh {

class EndWindows;
class Object;
class Scene;

// `canvas` is the UI tree the windows are drawn in; they go in as its last children so that they
// cover everything authored before them. Call it once the rest of the battle scene is authored.
EndWindows& AddOutcomeWindows(Scene& scene, Object& canvas);

}  // namespace dh
