/*
 * Gives the scene manager a name and a builder function for ten screens. FlowObjects::OpenScene
 * looks a scene up by the same name before it binds a load, so a button whose target is not
 * registered under that exact name leads nowhere.
 */
#include "scenes/SceneList.h"

#include "platform/core/SceneManager.h"
#include "scenes/CasesScene.h"
#include "scenes/CharactersScene.h"
#include "scenes/GameScene.h"
#include "scenes/HelpScene.h"
#include "scenes/LeaderboardScene.h"
#include "scenes/LevelMap.h"
#include "scenes/MainMenu.h"
#include "scenes/PreGameScene.h"
#include "scenes/ProfileScene.h"
#include "scenes/SecretsScene.h"

namespace dh {

void RegisterGameScenes(SceneManager& scenes) {
    // Build indices follow this order; scenes that are authored later are appended.
    scenes.Register("MainMenu", BuildMainMenu);
    // Other screens are reached by these strings, as the secrets screen's back button does with
    // "MainMenu".
    scenes.Register("LevelMap", BuildLevelMap);
    scenes.Register("PreGameScene", BuildPreGameScene);
    scenes.Register("GameScene", BuildGameScene);
    scenes.Register("CasesScene", BuildCasesScene);
    scenes.Register("SecretsScene", BuildSecretsScene);
    scenes.Register("CharactersScene", BuildCharactersScene);
    scenes.Register("LeaderboardScene", BuildLeaderboardScene);
    scenes.Register("ProfileScene", BuildProfileScene);
    scenes.Register("HelpScene", BuildHelpScene);
}

}  // namespace dh
