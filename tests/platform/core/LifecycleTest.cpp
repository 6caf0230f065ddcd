/*
 * Builds small scenes in a Runtime and checks when components start, update, move between scenes
 * and disappear. Scene builders run inside OpenNow, and the active objects they make have already
 * started when Open returns; everything later is driven by calling rt.Frame by hand. Recorder and
 * Spawner report through the journal pointer, which the fixture aims at its own log for the length
 * of one test, so they work only inside LifecycleTest. The remaining components count their
 * updates, switch others off or hold references, so that a test can tell from plain fields which
 * updates ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {
namespace {

// Dereferenced without a check by the hooks of Recorder and Spawner, so those hooks must not run
// before SetUp or after TearDown.
std::vector<std::string>* journal = nullptr;

class Recorder : public Component {
public:
    explicit Recorder(std::string label = "", int order = 0) : label(std::move(label)), order(order) {}
    void EarlyStart() override { journal->push_back("early:" + label); }
    void Start() override { journal->push_back("start:" + label); }
    void OnEnabled() override { journal->push_back("enabled:" + label); }
    // Lower values run first: -100 puts "first" ahead of "a" and "b", which have the default 0,
    // though it is created last.
    int ExecutionOrder() const override { return order; }
    std::string label;
    int order;
};

class Ticker : public Component {
public:
    void Update() override { ++ticks; }
    int ticks = 0;
};

// Adds an object while the scene is still in the middle of its early starts. "spawner-done" is
// written after the Add, so its place in the journal shows whether the new Recorder started inside
// Add or later.
class Spawner : public Component {
public:
    void EarlyStart() override {
        Object& o = GetScene()->NewObject("spawned");
        o.Add<Recorder>("spawned");
        journal->push_back("spawner-done");
    }
};

struct LifecycleTest : ::testing::Test {
    Runtime rt;
    std::vector<std::string> log;
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    // The name is made from the count before registering, so the first scene is "S0" and the next
    // "S1"; the last index then gives that same name back. The builder has run when this returns,
    // so pointers it sets through captures can be used.
    Scene& Open(SceneManager::Builder b) {
        rt.Scenes().Register("S" + std::to_string(rt.Scenes().SceneCount()), std::move(b));
        rt.Scenes().OpenNow(rt.Scenes().NameAt(rt.Scenes().SceneCount() - 1));
        return *rt.Scenes().ActiveScene();
    }
};

TEST_F(LifecycleTest, EveryEarlyStartBeforeAnyStartAndExecutionOrderFirst) {
    Open([](Scene& s) {
        s.NewObject("a").Add<Recorder>("a");
        s.NewObject("b").Add<Recorder>("b");
        s.NewObject("first").Add<Recorder>("first", -100);
    });
    // Early start and enabling come as a pair for each component, while the starts form a second
    // pass that begins only when all the pairs are done.
    std::vector<std::string> expected = {"early:first", "enabled:first", "early:a", "enabled:a", "early:b",
                                         "enabled:b",   "start:first",   "start:a", "start:b"};
    EXPECT_EQ(log, expected);
}

TEST_F(LifecycleTest, ObjectCreatedDuringEarlyMomentStartsInTheSameStartMoment) {
    Open([](Scene& s) {
        s.NewObject("spawner").Add<Spawner>();
        s.NewObject("later").Add<Recorder>("later");
    });
    // "spawned" gets its pair before "spawner-done", so Add starts it on the spot. "later" was
    // created earlier but had not had its turn yet, and the start pass then follows the order of
    // the early starts.
    std::vector<std::string> expected = {"early:spawned", "enabled:spawned", "spawner-done", "early:later",
                                         "enabled:later", "start:spawned",   "start:later"};
    EXPECT_EQ(log, expected);
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivation) {
    Object* hidden = nullptr;
    Open([&](Scene& s) {
        hidden = &s.NewObject("hidden");
        hidden->Add<Recorder>("hidden");
        // The Recorder was added while the object was still active, yet the log stays empty:
        // starting waits for the end of the builder, and by then the object is inactive.
        hidden->SetActive(false);
    });
    EXPECT_TRUE(log.empty());
    hidden->SetActive(true);
    // SetActive itself runs the early start and the enabling; only the start is left for the next
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"early:hidden", "enabled:hidden"}));
    rt.Frame(1.0 / 60);
    EXPECT_EQ(log.back(), "start:hidden");
    hidden->SetActive(false);
    hidden->SetActive(true);
    // Switching off and on repeats the enabling alone. Early start and start happen once in a
    // component's life.
    EXPECT_EQ(log.back(), "enabled:hidden");
    EXPECT_EQ(std::count(log.begin(), log.end(), "early:hidden"), 1);
}

TEST_F(LifecycleTest, UpdateOnlyForActiveEnabledStartedComponents) {
    Ticker* t = nullptr;
    Object* o = nullptr;
    Open([&](Scene& s) {
        o = &s.NewObject("t");
        t = &o->Add<Ticker>();
    });
    rt.Frame(0.1);
    rt.Frame(0.1);
    EXPECT_EQ(t->ticks, 2);
    o->SetActive(false);
    rt.Frame(0.1);
    // Each switch is tested by itself: the frame above ran with the object off, and the next one
    // runs with the object on but its component disabled.
    o->SetActive(true);
    t->SetEnabled(false);
    rt.Frame(0.1);
    EXPECT_EQ(t->ticks, 2);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndAfterDelay) {
    Scene& s = Open([](Scene& s) {
        s.NewObject("now").Add<Ticker>();
        s.NewObject("later").AddChild("child").Add<Ticker>();
    });
    Object* now = s.FindObject("now");
    s.Destroy(now);
    EXPECT_EQ(s.FindObject("now"), now);  // still there until the frame ends
    // Both Tickers count: the one on the doomed object and the one on the child of "later".
    EXPECT_EQ(s.Count<Ticker>(), 2);
    rt.Frame(1.0 / 60);
    EXPECT_EQ(s.FindObject("now"), nullptr);
    // 0.5 s is 30 frames of 1/60 s. After 29 frames about 0.483 s have passed and the child must
    // still be there; the 30th frame removes it together with its parent.
    s.Destroy(s.FindObject("later"), 0.5f);
    for (int i = 0; i < 29; ++i)
        rt.Frame(1.0 / 60);
    EXPECT_NE(s.FindObject("child"), nullptr);
    rt.Frame(1.0 / 60);
    EXPECT_EQ(s.FindObject("child"), nullptr);
    EXPECT_EQ(s.Count<Ticker>(), 0);
}

TEST_F(LifecycleTest, KeptObjectsSurviveSwitchEverythingElseIsDestroyed) {
    rt.Scenes().Register("One", [](Scene& s) {
        Object& keep = s.NewObject("keep");
        keep.Add<Ticker>();
        keep.AddChild("keptChild");
        // Only the parent is marked; its child is expected to travel with it.
        s.KeepAcrossScenes(&keep);
        s.NewObject("gone");
    });
    rt.Scenes().Register("Two", [](Scene& s) { s.NewObject("fresh"); });
    rt.Scenes().OpenNow("One");
    // Held across the switch, so that comparing pointers later shows the very same component moved
    // over and not an equal copy.
    Ticker* kept = rt.Scenes().ActiveScene()->Find<Ticker>();
    rt.Frame(0.1);
    rt.Scenes().LoadScene("Two");
    EXPECT_EQ(rt.Scenes().ActiveSceneName(), "One");  // only at the end of the frame
    // This frame still updates scene One, taking ticks from 1 to 2, and switches at its end. The
    // next frame runs in Two and makes it 3.
    rt.Frame(0.1);
    Scene& two = *rt.Scenes().ActiveScene();
    EXPECT_EQ(two.Name(), "Two");
    EXPECT_EQ(rt.Scenes().ActiveSceneIndex(), 1);
    EXPECT_EQ(two.Find<Ticker>(), kept);
    EXPECT_NE(two.FindObject("keep/keptChild"), nullptr);
    EXPECT_EQ(two.FindObject("gone"), nullptr);
    rt.Frame(0.1);
    EXPECT_EQ(kept->ticks, 3);  // kept running through the switch, no second start-up
    // An index counts scenes in the order they were registered, from 0. The builder runs anew at
    // each opening, so it makes a second "keep" beside the one carried over.
    rt.Scenes().LoadScene(0);
    rt.Frame(0.1);
    EXPECT_EQ(rt.Scenes().ActiveSceneName(), "One");
    EXPECT_EQ(rt.Scenes().ActiveScene()->Count<Ticker>(), 2);  // the kept one and a new copy
}

TEST_F(LifecycleTest, FindsByTagTypeAndNameActiveFirst) {
    Scene& s = Open([](Scene& s) {
        // Made first, with the same name and tag as the visible button, so a search that took the
        // first match without looking at activity would return the wrong object.
        Object& hidden = s.NewObject("Button");
        hidden.tag = "PlayerHB";
        hidden.SetActive(false);
        Object& shown = s.NewObject("Button");
        shown.tag = "PlayerHB";
        shown.Add<Ticker>();
    });
    Object* shown = s.Roots()[1].get();
    EXPECT_EQ(s.FindTagged("PlayerHB"), shown);
    EXPECT_EQ(s.FindObject("Button"), shown);
    EXPECT_EQ(s.Find<Ticker>(), shown->Get<Ticker>());
    EXPECT_EQ(s.FindTagged("EnemyHB"), nullptr);
}

class LoudTicker : public Ticker {};

// Switches another component off, or its object, in the middle of the frame's updates.
class Switcher : public Component {
public:
    // Null leaves the Switcher idle. While set, the target is switched off again at each update.
    Component* target = nullptr;
    Object* targetObject = nullptr;
    void Update() override {
        if (target)
            target->SetEnabled(false);
        if (targetObject)
            targetObject->SetActive(false);
    }
};

// Sleeps after each update until it is woken.
class Napper : public Component {
public:
    int ticks = 0;
    void Update() override {
        ++ticks;
        SetUpdating(false);
    }
    // One call buys one update, since Update puts the component back to sleep.
    void Wake() { SetUpdating(true); }
};

TEST_F(LifecycleTest, FindTakesTheOnlyMatchOrTheFirstInHierarchyOrder) {
    Scene& s = Open([](Scene& s) {
        Object& later = s.NewObject("later");
        later.Add<LoudTicker>();
        Object& parent = s.NewObject("parent");
        parent.AddChild("child").Add<Ticker>();
        parent.SetSiblingIndex(0);  // now first in the hierarchy, though made second
    });
    Object* parent = s.FindObject("parent");
    Object* later = s.FindObject("later");
    EXPECT_EQ(s.Find<Ticker>(), parent->Child(0)->Get<Ticker>()) << "hierarchy order, not creation order";
    EXPECT_EQ(s.Count<Ticker>(), 2) << "a derived class counts as a Ticker";
    EXPECT_EQ(s.Find<LoudTicker>(), later->Get<LoudTicker>());
    parent->SetActive(false);
    EXPECT_EQ(s.Find<Ticker>(), later->Get<Ticker>()) << "an inactive parent hides its child";
    EXPECT_EQ(s.Count<Ticker>(), 1);
    EXPECT_EQ(s.Count<Ticker>(true), 2);
    EXPECT_EQ(s.Find<Ticker>(true), parent->Child(0)->Get<Ticker>());
    // Nobody calls SetActive on the child here; its activity changes only because its parent does,
    // and the searches must follow.
    parent->Child(0)->SetParent(later);
    EXPECT_EQ(s.Count<Ticker>(), 2) << "moved under an active parent it shows again";
    // The child now belongs to "later", so this one call removes both Tickers.
    s.Destroy(later);
    rt.Frame(0.1);
    EXPECT_EQ(s.Find<Ticker>(true), nullptr);
    EXPECT_EQ(s.Count<Ticker>(true), 0);
    later = &s.NewObject("again");
    Ticker& added = later->Add<Ticker>();
    EXPECT_EQ(s.Find<Ticker>(), &added) << "a component added to a live object is found";
}

TEST_F(LifecycleTest, UpdatesFollowEnabledActivityParentsAndIdleComponents) {
    Ticker *first = nullptr, *underParent = nullptr, *victim = nullptr;
    Switcher* switcher = nullptr;
    Napper* napper = nullptr;
    Object *parent = nullptr, *hiddenParent = nullptr;
    Open([&](Scene& s) {
        // Created first, so that its update comes before those of its targets in the same frame.
        switcher = &s.NewObject("switcher").Add<Switcher>();
        victim = &s.NewObject("victim").Add<Ticker>();
        first = &s.NewObject("first").Add<Ticker>();
        parent = &s.NewObject("parent");
        underParent = &parent->AddChild("child").Add<Ticker>();
        hiddenParent = &s.NewObject("hidden");
        hiddenParent->SetActive(false);
        napper = &s.NewObject("napper").Add<Napper>();
    });
    rt.Frame(0.1);
    EXPECT_EQ(victim->ticks, 1);
    // Both targets are still active when the next frame begins, so the scene has to check each
    // component when its turn comes and not just once at the start.
    switcher->target = victim;
    switcher->targetObject = parent;
    rt.Frame(0.1);
    EXPECT_EQ(victim->ticks, 1) << "switched off by an earlier update of the same frame";
    EXPECT_EQ(underParent->ticks, 1) << "its parent switched off by an earlier update of the same frame";
    EXPECT_EQ(first->ticks, 2);
    // Must be cleared before the two lines that switch things back on, or the next update would
    // undo them.
    switcher->target = nullptr;
    switcher->targetObject = nullptr;
    parent->SetActive(true);
    victim->SetEnabled(true);
    rt.Frame(0.1);
    EXPECT_EQ(victim->ticks, 2);
    EXPECT_EQ(underParent->ticks, 2);
    underParent->GetObject().SetParent(hiddenParent);
    rt.Frame(0.1);
    EXPECT_EQ(underParent->ticks, 2) << "moved under an inactive parent";
    underParent->GetObject().SetParent(nullptr);
    rt.Frame(0.1);
    EXPECT_EQ(underParent->ticks, 3);

    // Five frames have run, but the Napper went idle in the first.
    EXPECT_EQ(napper->ticks, 1);
    napper->Wake();
    rt.Frame(0.1);
    rt.Frame(0.1);
    EXPECT_EQ(napper->ticks, 2) << "an idle component sits out frames until woken";
}

class Holder : public Component {
public:
    Object* body = nullptr;
    Ticker* ticker = nullptr;
    Object* outside = nullptr;
    int authored = 0;
    // Each pointer field has to be handed to the map. One left out would keep pointing into the
    // template after a copy, while pointers to things outside the tree come back unchanged.
    void RemapReferences(const ReferenceMap& map) override {
        map.Remap(body);
        map.Remap(ticker);
        map.Remap(outside);
    }
};

TEST_F(LifecycleTest, TemplateCopyRemapsReferencesInsideTheTreeOnly) {
    Object outsider("outsider");
    Object& tmpl = rt.Templates().NewTemplate("Fighter");
    tmpl.localPosition = {3, 4, 0};
    Object& body = tmpl.AddChild("Body");
    Ticker& tick = body.Add<Ticker>();
    Holder& h = tmpl.Add<Holder>();
    h.body = &body;
    h.ticker = &tick;
    h.outside = &outsider;
    h.authored = 42;
    // Differs from the default 0, so a 7 in the copy shows that current field values are copied.
    tick.ticks = 7;

    Scene& s = Open([](Scene&) {});
    Object& copy = s.Create(tmpl);
    Holder* ch = copy.Get<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch, &h);
    EXPECT_EQ(ch->body, copy.Child(0));
    EXPECT_EQ(ch->ticker, copy.Child(0)->Get<Ticker>());
    EXPECT_EQ(ch->ticker->ticks, 7);
    EXPECT_EQ(ch->outside, &outsider);
    EXPECT_EQ(ch->authored, 42);
    EXPECT_EQ(copy.WorldPosition(), (Vec3{3, 4, 0}));
    rt.Frame(0.1);
    EXPECT_EQ(tick.ticks, 7);  // the template never runs
    EXPECT_EQ(ch->ticker->ticks, 8);
}

TEST_F(LifecycleTest, TransformsComposeAndSiblingOrderChanges) {
    Scene& s = Open([](Scene& s) {
        Object& p = s.NewObject("p");
        p.localPosition = {10, 0, 0};
        p.localScale = {2, 2, 1};
        Object& a = p.AddChild("a");
        // World position is the parent's position plus its scale times the local one: x = 10 + 2 *
        // 1 = 12, y = 0 + 2 * 1 = 2.
        a.localPosition = {1, 1, 0};
        p.AddChild("b");
    });
    Object* p = s.FindObject("p");
    Object* a = s.FindObject("a");
    EXPECT_EQ(a->WorldPosition(), (Vec3{12, 2, 0}));
    // The same sum backwards: x = (14 - 10) / 2 = 2, y = (4 - 0) / 2 = 2.
    a->SetWorldPosition({14, 4, 0});
    EXPECT_EQ(a->localPosition, (Vec3{2, 2, 0}));
    a->SetSiblingIndex(1);
    EXPECT_EQ(p->Child(0)->name, "b");
    EXPECT_EQ(a->SiblingIndex(), 1);
    EXPECT_EQ(s.FindObject("p/a"), a);
}

}  // namespace
}  // namespace dh
