#pragma once
// Finds what a scene cannot show whole: every text shown (active, enabled, not transparent, not
// empty) whose laid-out size exceeds its rectangle at the reference size; every shown text or
// control (button, switch, input) that reaches outside the screen; and every row or column of a
// layout group whose children need more room than the group has; and every two shown texts of one
// widget (they share an ancestor below the canvas: a panel, a row, a button) whose drawn lines
// overlap, as a label run into its value does. Text inputs are no exception:
// they fit what the player types to their box. What lies in a scrolled view is left to its view.
#include <string>
#include <vector>

#include "platform/core/Vec.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UiGeometry.h"

namespace dh {

class Object;
class Scene;
class Text;

// A shown text drawn smaller than a screen allows (its size in reference pixels, as fitted).
struct SmallText {
    std::string name;  // the object's path
    float size;
};

struct TextOverflow {
    std::string name;  // the object's path
    Vec2 box;
    Vec2 needed;
};

// A widget that reaches out of the room it has: the screen, or its layout group.
struct OutOfRoom {
    std::string name;  // the object's path
    std::string room;  // "the screen" or the layout group's path
    UiRect rect;       // where the widget lies, in canvas pixels
};

// Two texts of one widget whose drawn lines run into each other.
struct TextOverlap {
    std::string name;   // the object's path
    std::string other;  // the one it runs into
    UiRect where;       // what both cover, in canvas pixels
};

class OverflowReport {
public:
    static std::vector<TextOverflow> Find(Scene& scene, const TextMetrics& metrics);
    // "overflow NAME WIDTHxHEIGHT needed WxH"
    static std::string Line(const TextOverflow& overflow);
    static std::vector<OutOfRoom> FindOutOfRoom(Scene& scene);
    // "outside NAME of ROOM at X,Y WIDTHxHEIGHT"
    static std::string Line(const OutOfRoom& outside);
    // A copy of the same text over it (a shadow) is no overlap, nor are texts that meet only on
    // the canvas itself (a window over the screen, numbers rising over each other).
    static std::vector<TextOverlap> FindOverlaps(Scene& scene, const TextMetrics& metrics);
    // "overlap NAME with OTHER at X,Y WIDTHxHEIGHT"
    static std::string Line(const TextOverlap& overlap);
    // Every shown text drawn below `smallest` reference pixels: on a phone the canvas shrinks to
    // about half, so these are the ones that stop being read comfortably first.
    static std::vector<SmallText> FindSmall(Scene& scene, float smallest);

    // Where on the canvas a text's lines are drawn: the room they need, placed in the text's box
    // as its alignment places them (reference pixels; an empty text is an empty rectangle).
    static UiRect Drawn(const Text& text, const TextMetrics& metrics);
    // The canvas rectangle an object's box covers (the bounds of its corners).
    static UiRect Bounds(const Object& object);
};

}  // namespace dh
