#pragma once
// The frame every menu screen is built in, so that a new screen only authors what is its own:
// the flow objects (the scene loader with the game's one transition time, the language store and
// files, the music, the click sounds), a camera, the "Background" canvas with its backdrop, and
// the screen's canvas with its title and the "BackButton" to the main menu.
#include <string>

#include "platform/core/Vec.h"

namespace dh {

class Button;
class LanguageSystem;
class LevelLoader;
class Object;
class Scene;
class SoundManager;
class Text;

struct ScreenTitle {
    enum class Style {
        // Gold letters straight on the canvas, at the top.
        Plain,
        // On a dark panel a little wider than the text's box, at the top.
        Panel,
        // On a dark bar across the whole width, which also holds the back button.
        TopBar,
    };
    std::string key;
    float width = 700;
    float fontSize = 50;
    Style style = Style::Plain;
};

class ScreenFrame {
public:
    enum class Back {
        None,
        // The top-left corner, or the top bar's left end when there is one.
        Top,
        // The bottom-left corner, for screens whose own buttons share the bottom edge.
        Bottom,
    };

    // The flow objects, with `music` playing on a loop.
    static ScreenFrame Open(Scene& scene, const std::string& music = "music_menu");

    // The camera and the "Background" canvas beneath everything, filled with `backdrop`.
    Object& AddBackground(Color backdrop);
    // The screen's own canvas named `name`, with `title` (none when its key is empty) and the
    // back button where `back` says.
    Object& AddCanvas(const std::string& name, const ScreenTitle& title, Back back = Back::Top);

    Scene& scene;
    LevelLoader& loader;
    LanguageSystem& languages;
    SoundManager& sounds;
    Object* background = nullptr;
    Object* canvas = nullptr;
    Text* title = nullptr;
    Button* backButton = nullptr;
};

}  // namespace dh
