#pragma once
// The leaderboard's part of the main menu: the sender, the id and the score, as children of
// `parent`. The menu must also hold a CharactersData and an XPLevelLoader (the score reads them)
// and its CharacterPrefabLoadForShow (the rank update sends the shown character's avatar).
namespace dh {

class Object;

void AddLeaderboardSystems(Object& parent);

}  // namespace dh
