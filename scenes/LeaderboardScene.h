#pragma once
// The leaderboard screen "LeaderboardScene": the top list, the player's own row and the
// bottom-left text with the player's position, filled from the leaderboard server when the
// screen opens.
namespace dh {

class Scene;

void BuildLeaderboardScene(Scene& scene);

}  // namespace dh
