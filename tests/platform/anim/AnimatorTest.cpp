/*
 * Drives Animators through real scene frames and checks states, parameters, poses and events. Most
 * tests build a controller in code, open it on the fixture's object, set parameters and then run
 * frames, because a parameter takes effect in the animator's next update and not in the setter.
 * Timing follows one pattern: the frame that takes a transition enters the new state at time 0,
 * and later frames add their length. Poses are laid over the values the object had at rest, and
 * those values return once a state no longer animates them. The last test needs no scene and
 * checks ClipBuilder alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipBuilder.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/support/CapturedLog.h"
#include "platform/ui/Image.h"

namespace dh {
namespace {

constexpr double kStep = 1.0 / 60.0;

// GoogleTest makes a new fixture for each test, so the runtime starts fresh. `object` and
// `animator` are filled in when the scene builder runs and point into the scene opened last; a
// second Open replaces both.
struct AnimatorTest : ::testing::Test {
    Runtime rt;
    Object* object = nullptr;
    Animator* animator = nullptr;

    // Opens a scene with one animated object ("Fighter", with a child "Body" carrying an image
    // and a child "Glow") and lets the animator start.
    void Open(std::shared_ptr<const AnimatorController> controller, Vec3 restPosition = {},
              Vec3 restScale = {1, 1, 1}, float restRotation = 0) {
        // Lets one test call Open several times, each time with a new builder under the same name.
        rt.Scenes().ClearBuildList();
        // The parameters are captured by copy because the stored builder can outlive this call;
        // the members are reached through `this`.
        rt.Scenes().Register("Test", [=, this](Scene& s) {
            object = &s.NewObject("Fighter");
            // The pose is set before the animator is added, so it is the rest pose the clips are
            // laid over.
            object->localPosition = restPosition;
            object->localScale = restScale;
            object->localRotation = restRotation;
            Object& body = object->AddChild("Body");
            // No tint key used on "Body" in the scene tests is this grey, so a return to the rest
            // colour can't be mistaken for a key.
            body.Add<Image>().color = Color(0.5f, 0.5f, 0.5f, 1);
            // Starts switched off, so that a track switching it on leaves a visible trace.
            object->AddChild("Glow").SetActive(false);
            animator = &object->Add<Animator>(controller);
        });
        rt.Scenes().OpenNow("Test");
    }
    void Frames(int n, double step = kStep) {
        for (int i = 0; i < n; ++i)
            rt.Frame(step);
    }
    Color BodyTint() const { return object->FindPath("Body")->Get<Image>()->color; }
};

// The order of the transitions is part of the behaviour, since the first one that holds is taken.
// "death" comes first and beats the integers. Each way back to "Idle" is limited to its own state:
// attack_index is normally 0 during "Heal", and without that limit it would end the heal at once.
// "Death" is in no from list, so nothing leaves it.
std::shared_ptr<AnimatorController> FighterActions() {
    auto lunge = ClipBuilder("lunge", 0.5f).Position({{0, {0, 0}}, {0.25f, {10, 0}}, {0.5f, {0, 0}}}).Build();
    auto glow = ClipBuilder("glow", 0.5f).Active("Glow", {{0, true}}).Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", nullptr)
        .AddState("Attack", lunge, {.loop = false})
        .AddState("Heal", glow, {.loop = false})
        .AddState("Death", nullptr, {.loop = false})
        .OnTrigger("death", "Death", {"Idle", "Attack", "Heal"})
        .OnInteger("attack_index", 1, "Attack", {"Idle", "Heal"})
        .OnInteger("heal_index", 1, "Heal", {"Idle", "Attack"})
        .OnInteger("attack_index", 0, "Idle", {"Attack"})
        .OnInteger("heal_index", 0, "Idle", {"Heal"});
    return c;
}

TEST_F(AnimatorTest, IntegerParametersMoveBetweenStatesAndTheFirstListedTransitionWins) {
    Open(FighterActions());
    EXPECT_EQ(animator->StateName(), "Idle");

    // Both integers are set before a single frame, so both transitions hold at the same moment and
    // only their order decides.
    animator->SetInteger("attack_index", 1);
    animator->SetInteger("heal_index", 1);
    Frames(1);
    EXPECT_EQ(animator->StateName(), "Attack") << "attack is listed before heal";

    // Dropping the attack while heal_index is still 1: heal is listed before the way back.
    animator->SetInteger("attack_index", 0);
    Frames(1);
    EXPECT_EQ(animator->StateName(), "Heal");

    animator->SetInteger("heal_index", 0);
    Frames(1);
    EXPECT_EQ(animator->StateName(), "Idle");
    EXPECT_EQ(animator->GetInteger("heal_index"), 0);
    // An integer that nobody set reads as 0.
    EXPECT_EQ(animator->GetInteger("never_set"), 0);
}

TEST_F(AnimatorTest, HoldingIntegerDoesNotRestartTheStateButATriggerDoes) {
    auto flinch = ClipBuilder("flinch", 1.0f).Position({{0, {0, 0}}, {1, {60, 0}}}).Build();
    auto c = std::make_shared<AnimatorController>();
    // Neither transition has a from list, so both can be taken from any state, "Flinch" itself
    // included. That is what makes a restart by trigger possible.
    c->AddState("Idle", nullptr)
        .AddState("Flinch", flinch, {.loop = false})
        .OnInteger("flinch_index", 1, "Flinch")
        .OnTrigger("hit", "Flinch");
    Open(c);

    animator->SetInteger("flinch_index", 1);
    Frames(31);  // entered in the first of them, then 30 frames on
    EXPECT_NEAR(animator->StateTime(), 0.5f, 1e-4);
    // Half of the way from 0 to 60, after 0.5 s of a 1 s clip.
    EXPECT_NEAR(object->localPosition.x, 30, 0.01);

    // The integer transition is listed first and holds, so it wins and keeps the state playing:
    // "hit" waits.
    animator->SetTrigger("hit");
    Frames(1);
    EXPECT_GT(animator->StateTime(), 0.5f);
    EXPECT_TRUE(animator->IsTriggerSet("hit"));

    // With the integer transition no longer holding, the waiting trigger is next in the list. No
    // transition leads back to "Idle", so the state can only be "Flinch" again.
    animator->SetInteger("flinch_index", 0);
    Frames(1);
    EXPECT_EQ(animator->StateName(), "Flinch");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0) << "the trigger restarts the state it is already in";
    EXPECT_FALSE(animator->IsTriggerSet("hit")) << "taking a trigger uses it up";
    EXPECT_NEAR(object->localPosition.x, 0, 1e-4);
}

TEST_F(AnimatorTest, AFinishedClipSitsIdleYetItsTimeRunsOnAndAParameterWakesIt) {
    auto flinch = ClipBuilder("flinch", 0.5f).Position({{0, {0, 0}}, {0.5f, {20, 0}}}).Build();
    int shown = 0;
    auto glow = ClipBuilder("glow", 0.25f).Event(0.1f, Action::Of([&] { ++shown; })).Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", nullptr)
        .AddState("Flinch", flinch, {.loop = false})
        .AddState("Glow", glow, {.loop = true})
        .OnInteger("glow_index", 1, "Glow")
        .OnInteger("flinch_index", 1, "Flinch");
    Open(c);
    animator->SetInteger("flinch_index", 1);
    // The first frame enters the state at time 0 and the other 120 add 2 s.
    Frames(121);  // 0.5 s of clip, then 1.5 s at rest at its last pose
    EXPECT_NEAR(animator->StateTime(), 2.0f, 1e-3) << "the state's time runs on while nothing moves";
    EXPECT_NEAR(object->localPosition.x, 20, 1e-4);
    object->localPosition.x = 5;  // moved by someone else: a finished clip no longer writes
    Frames(10);
    EXPECT_EQ(object->localPosition.x, 5);

    // flinch_index is still 1. "Glow" wins because its transition is listed first, and it goes on
    // winning in the frames that follow.
    animator->SetInteger("glow_index", 1);
    EXPECT_EQ(animator->StateName(), "Flinch") << "acts in its own update";
    Frames(1);
    EXPECT_EQ(animator->StateName(), "Glow");
    EXPECT_EQ(object->localPosition.x, 0) << "leaving the clip puts the rest value back";
    Frames(60);  // a second of a looping clip 0.25 s long: its event comes round four times
    // The event falls at 0.1, 0.35, 0.6 and 0.85 s of that second.
    EXPECT_EQ(shown, 4);
}

TEST_F(AnimatorTest, TriggerWaitsUntilItsTransitionCanBeTakenAndResetTriggerClearsIt) {
    Open(FighterActions());
    animator->SetInteger("attack_index", 1);
    Frames(1);
    // attack_index is still 1 here; the trigger is taken all the same, as its transition stands
    // first and accepts "Attack".
    animator->SetTrigger("death");
    Frames(1);
    EXPECT_EQ(animator->StateName(), "Death");
    EXPECT_FALSE(animator->IsTriggerSet("death"));

    // Nothing leaves Death, so a new trigger stays pending.
    animator->SetTrigger("death");
    // Setting the integer again changes nothing either: the transition to "Attack" accepts only
    // "Idle" and "Heal".
    animator->SetInteger("attack_index", 1);
    Frames(3);
    EXPECT_EQ(animator->StateName(), "Death");
    EXPECT_TRUE(animator->IsTriggerSet("death"));
    animator->ResetTrigger("death");
    EXPECT_FALSE(animator->IsTriggerSet("death"));
}

TEST_F(AnimatorTest, NonLoopingStateReturnsToDefaultWhenItsClipEnds) {
    auto flash = ClipBuilder("flash", 0.25f).Tint("Body", {{0, {1, 0, 0, 1}}, {0.25f, {1, 1, 1, 1}}}).Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", nullptr)
        .AddState("Hit", flash, {.loop = false, .exitToDefault = true})
        .OnTrigger("hit", "Hit");
    Open(c);

    animator->SetTrigger("hit");
    Frames(1);
    ASSERT_EQ(animator->StateName(), "Hit");
    EXPECT_EQ(BodyTint(), Color(1, 0, 0, 1));
    // 13 frames after entry the clip stands at about 0.217 s, short of its 0.25 s. Three more make
    // 0.267 s, past the end. The checks keep clear of frame 15, which lands on the end itself,
    // where rounding could decide.
    Frames(13);
    EXPECT_EQ(animator->StateName(), "Hit");
    Frames(3);
    EXPECT_EQ(animator->StateName(), "Idle");
    EXPECT_EQ(BodyTint(), Color(0.5f, 0.5f, 0.5f, 1)) << "the idle state has no tint track: rest colour";
}

TEST_F(AnimatorTest, SwitchedOffAnimatorHoldsItsPoseAndDropsParameters) {
    auto c = FighterActions();
    Open(c, {100, 0});
    animator->SetInteger("attack_index", 1);
    // One frame to enter and five to move: 0.083 s into the rise from 0 to 10 over 0.25 s, so x is
    // about 103.3 on top of the rest value 100.
    Frames(6);
    float held = object->localPosition.x;
    ASSERT_GT(held, 100);

    // Parameters set while the animator is off are ignored, not stored for later. attack_index
    // therefore stays 1, and the attack goes on once it is switched back on.
    animator->SetEnabled(false);
    animator->SetInteger("attack_index", 0);
    animator->SetTrigger("death");
    Frames(10);
    EXPECT_EQ(object->localPosition.x, held);
    EXPECT_EQ(animator->GetInteger("attack_index"), 1);
    EXPECT_FALSE(animator->IsTriggerSet("death"));

    animator->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(animator->StateName(), "Attack") << "the dropped trigger does not come back";
    EXPECT_GT(object->localPosition.x, held) << "and the clip goes on from where it stood";
}

// The expected values are final ones, with the rest pose already worked in; only `tint` and `glow`
// are the track's own values.
struct SampleCase {
    float time;
    Vec3 position;
    Vec3 scale;
    float rotation;
    Color tint;
    bool glow;
};

TEST_F(AnimatorTest, TracksInterpolateOverTheRestPose) {
    // The rotation track starts at 0.5 s, later than the others, to show that the first key also
    // holds for the time before it.
    auto clip = ClipBuilder("all", 1.0f)
                    .Position({{0, {0, 0}}, {1, {10, 20}}})
                    .Scale({{0, {1, 1, 1}}, {1, {2, 3, 1}}})
                    .Rotation({{0.5f, 0}, {1, 90}})
                    .Tint("Body", {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}})
                    .Active("Glow", {{0, false}, {0.5f, true}, {0.75f, false}})
                    .Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("All", clip, {.loop = false});

    // The rest pose is position (5, 5), scale (2, 2) and rotation 10. Position and rotation are
    // added to it and scale is multiplied. At 0.25 s that gives x = 5 + 2.5, y = 5 + 5, scale x =
    // 2 * 1.25 and y = 2 * 1.5; at 0.75 s the rotation is 10 + 45. Tint replaces the rest colour,
    // and the active track steps from key to key without blending.
    const SampleCase cases[] = {
        {0.25f, {7.5f, 10}, {2.5f, 3, 1}, 10, {0.75f, 0, 0.25f, 0.75f}, false},
        {0.5f, {10, 15}, {3, 4, 1}, 10, {0.5f, 0, 0.5f, 0.5f}, true},
        {0.75f, {12.5f, 20}, {3.5f, 5, 1}, 55, {0.25f, 0, 0.75f, 0.25f}, false},
        {2.0f, {15, 25}, {4, 6, 1}, 100, {0, 0, 1, 0}, false},  // past the end: the last keys hold
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.time);
        Open(c, {5, 5}, {2, 2, 1}, 10);
        // One frame as long as the sample time is enough: the default state is already running, so
        // its first frame counts in full, unlike the frame that enters a state through a
        // transition.
        Frames(1, k.time);
        EXPECT_NEAR(object->localPosition.x, k.position.x, 1e-4);
        EXPECT_NEAR(object->localPosition.y, k.position.y, 1e-4);
        EXPECT_NEAR(object->localScale.x, k.scale.x, 1e-4);
        EXPECT_NEAR(object->localScale.y, k.scale.y, 1e-4);
        EXPECT_NEAR(object->localRotation, k.rotation, 1e-4);
        Color tint = BodyTint();
        EXPECT_NEAR(tint.r, k.tint.r, 1e-4);
        EXPECT_NEAR(tint.b, k.tint.b, 1e-4);
        EXPECT_NEAR(tint.a, k.tint.a, 1e-4);
        EXPECT_EQ(object->FindPath("Glow")->ActiveSelf(), k.glow);
    }
}

TEST_F(AnimatorTest, TracksMissingFromTheNewStateGoBackToTheRestPose) {
    // Tracks with a single key hold that value for the whole clip, so the frame in which the pose
    // is read does not matter.
    auto cast = ClipBuilder("cast", 1.0f)
                    .Position({{0, {0, 30}}})
                    .Tint("Body", {{0, {0, 1, 1, 1}}})
                    .Active("Glow", {{0, true}})
                    .Build();
    auto shrink = ClipBuilder("shrink", 1.0f).UniformScale({{0, 0.5f}}).Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Cast", cast).AddState("Shrink", shrink).OnTrigger("next", "Shrink");
    Open(c, {3, 4});
    Frames(1);
    // The track's 30 is added to the rest height of 4.
    ASSERT_EQ(object->localPosition, Vec3(3, 34));
    ASSERT_TRUE(object->FindPath("Glow")->ActiveSelf());

    animator->SetTrigger("next");
    // A single frame has to do both: put back what only "Cast" animated and apply the scale of
    // "Shrink".
    Frames(1);
    EXPECT_EQ(object->localPosition, Vec3(3, 4));
    EXPECT_EQ(BodyTint(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(object->FindPath("Glow")->ActiveSelf());
    EXPECT_EQ(object->localScale, Vec3(0.5f, 0.5f, 0.5f));
}

TEST_F(AnimatorTest, EventsFireOnceInTheFirstFrameThatReachesThem) {
    std::vector<std::pair<std::string, std::uint64_t>> fired;
    // `name` is copied into the action, which runs long after this call; `fired` is shared by
    // reference and outlives the frames run below.
    auto record = [&](std::string name) {
        return Action::Of([&fired, name, this] { fired.emplace_back(name, rt.Clock().Frame()); });
    };
    auto clip = ClipBuilder("cast", 0.5f)
                    .Event(0, record("begin"))
                    .Event(0.1f, record("tenth"))
                    .Event(0.5f, record("end"))
                    .Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", nullptr)
        .AddState("Cast", clip, {.loop = false, .exitToDefault = true})
        .OnTrigger("cast", "Cast");
    Open(c);
    animator->SetTrigger("cast");
    Frames(1);
    // The number of the frame that entered "Cast". An event at time 0 must fire in that same
    // frame.
    std::uint64_t entered = rt.Clock().Frame();
    // Runs well past the end of the clip, so an event firing twice would show in the count.
    Frames(60);

    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(std::string("begin"), entered));
    EXPECT_EQ(fired[1].first, "tenth");
    // 0.1 s is six frames of 1/60 s after entry, and 0.5 s is thirty. The event at the very end
    // still fires although the state then leaves for "Idle".
    EXPECT_EQ(fired[1].second, entered + 6);
    EXPECT_EQ(fired[2].first, "end");
    EXPECT_EQ(fired[2].second, entered + 30);
    EXPECT_EQ(animator->StateName(), "Idle");
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventsOncePerLoop) {
    int beats = 0;
    auto pulse = ClipBuilder("pulse", 0.25f).Event(0.1f, Action::Of([&] { ++beats; })).Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Pulse", pulse);
    Open(c);
    Frames(60);  // four loops
    EXPECT_EQ(beats, 4);
    // Takes the state from 1 s to 2 s in one step, across the events at 1.1, 1.35, 1.6 and 1.85 s.
    // An event is owed for each loop crossed, not one for each frame.
    Frames(1, 1.0);  // one long frame crosses four more
    EXPECT_EQ(beats, 8);
}

TEST_F(AnimatorTest, NamedEventCallsTheAnimatorsHandlerAndAnUnknownOneIsLogged) {
    test::CapturedLog log;
    int ends = 0;
    // Both events are given by name only, so what they call is looked up when they fire.
    auto clip = ClipBuilder("attack", 0.2f).Event(0.2f, "ForAnimationEnd").Event(0.2f, "Nobody").Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Attack", clip, {.loop = false});
    Open(c);
    // Setting the handler after the scene has opened is early enough, as the event lies 0.2 s, or
    // twelve frames, ahead.
    animator->eventHandlers["ForAnimationEnd"] = Action::Of([&] { ++ends; });
    Frames(20);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(log.Has({"Fighter", "Nobody"}));
}

// Counts the calls that reach this one instance. The two counters keep the event bound to a method
// apart from the one found by name.
class EndCounter : public Component {
public:
    void AnimationEnded() { ++ended; }
    void Named() { ++named; }
    int ended = 0;
    int named = 0;
};

TEST_F(AnimatorTest, CopiesOfATemplateCallTheirOwnComponents) {
    Object& templ = rt.Templates().NewTemplate("Card");
    EndCounter& templateCounter = templ.Add<EndCounter>();
    // The action is bound to the template's own counter, yet the clip is shared by the copies.
    // Each copy's animator has to redirect the call to the counter on its own object.
    auto clip = ClipBuilder("show", 0.1f)
                    .Event(0.1f, Action::Bind(&templateCounter, &EndCounter::AnimationEnded))
                    .Event(0.1f, "Named")
                    .Build();
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Show", clip, {.loop = false});
    Animator& templateAnimator = templ.Add<Animator>(c);
    templateAnimator.eventHandlers["Named"] = Action::Bind(&templateCounter, &EndCounter::Named);

    std::vector<Object*> copies;
    rt.Scenes().Register("Cards", [&](Scene& s) {
        // With two copies, a call sent to the wrong one shows up as a count of 2 or 0 instead of
        // 1.
        copies.push_back(&s.Create(templ));
        copies.push_back(&s.Create(templ));
    });
    rt.Scenes().OpenNow("Cards");
    Frames(10);
    for (Object* copy : copies) {
        EXPECT_EQ(copy->Get<EndCounter>()->ended, 1);
        EXPECT_EQ(copy->Get<EndCounter>()->named, 1);
        EXPECT_EQ(copy->Get<Animator>()->StateName(), "Show");
    }
    // The template is never run in a scene, so a count here would mean that a copy had called back
    // into it.
    EXPECT_EQ(templateCounter.ended, 0);
    EXPECT_EQ(templateCounter.named, 0);
}

TEST_F(AnimatorTest, StateOfAnotherControllerStartsAfreshAtItsDefault) {
    auto c = FighterActions();
    Open(c, {1, 1});
    animator->SetInteger("attack_index", 1);
    // Moves the object away from its rest pose, so that the return to it below proves something.
    Frames(5);
    ASSERT_NE(object->localPosition, Vec3(1, 1));

    auto other = std::make_shared<AnimatorController>();
    // The state has no clip, so the position after the change can only come from the rest pose
    // being restored.
    other->AddState("Still", nullptr);
    animator->SetController(other);
    Frames(1);
    EXPECT_EQ(animator->StateName(), "Still");
    EXPECT_EQ(object->localPosition, Vec3(1, 1));
}

TEST(ClipBuilderTest, SortsKeysAndLastsAtLeastToItsLastKeyOrEvent) {
    // The requested 0.2 s is too short: the last key lies at 0.8 s and the event at 0.9 s, so the
    // clip lasts 0.9 s. The rotation keys are given in reverse to exercise the sorting.
    AnimationClip fall = ClipBuilder("fall", 0.2f)
                             .Rotation({{0.6f, -90}, {0, 0}})
                             .Fade("Body", Color(1, 0.5f, 0.5f), {{0, 1}, {0.8f, 0}})
                             .UniformScale("Body", {{0, 1}, {0.3f, 0.8f}})
                             .Event(0.9f, "Fallen")
                             .BuildValue();
    EXPECT_FLOAT_EQ(fall.duration, 0.9f);
    ASSERT_EQ(fall.rotation.size(), 1u);
    EXPECT_FLOAT_EQ(fall.rotation[0].keys.front().time, 0);
    // Halfway between 0 at time 0 and -90 at 0.6 s.
    EXPECT_FLOAT_EQ(fall.rotation[0].Sample(0.3f), -45);
    EXPECT_EQ(fall.tint[0].Sample(0.4f), Color(1, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(fall.scale[0].Sample(0.3f), Vec3(0.8f, 0.8f, 0.8f));
    EXPECT_TRUE(fall.Animates(AnimatedProperty::Tint, "Body"));
    EXPECT_FALSE(fall.Animates(AnimatedProperty::Tint, ""));
    // A requested length beyond the last key is kept.
    EXPECT_FLOAT_EQ(ClipBuilder("long", 2).Position({{0.5f, {1, 0}}}).BuildValue().duration, 2);
}

}  // namespace
}  // namespace dh
