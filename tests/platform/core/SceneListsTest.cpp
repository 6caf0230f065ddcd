// The scene's own bookkeeping: objects found by id as they come and go, and a scene opened after
// another one closed (which hands its emptied lists on) knowing nothing of the old one's objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace dh {
namespace {

class Marker : public Component {};
class Other : public Component {};
class Ticking : public Component {
public:
    void Update() override { ++ticks; }
    int ticks = 0;
};

TEST(ObjectIdTableTest, FindsWhatIsLeftAfterInsertsAndErasesInAnyOrder) {
    // Stand-in pointers are never followed. The table is kept as full as it gets before growing
    // (2047 of 4096 places), so that runs of neighbours are long and some wrap around its end.
    Object objects[7];
    auto p = [&](std::uint64_t id) { return &objects[id % 7]; };
    detail::ObjectIdTable table;
    std::map<std::uint64_t, Object*> expected;
    std::mt19937_64 rng(5);
    std::vector<std::uint64_t> ids;
    for (std::uint64_t id = 1; id <= 2047; ++id)
        ids.push_back(id % 3 == 0 ? id * 977 : id);
    for (std::uint64_t id : ids) {
        table.Insert(id, p(id));
        expected[id] = p(id);
    }
    table.Insert(ids[10], p(3));  // an id given again replaces its entry
    expected[ids[10]] = p(3);
    for (int round = 0; round < 8; ++round) {
        std::shuffle(ids.begin(), ids.end(), rng);
        for (std::size_t i = 0; i < ids.size() / 2; ++i) {
            table.Erase(ids[i]);
            expected.erase(ids[i]);
        }
        table.Erase(999999999);  // an id it never had
        ASSERT_EQ(table.Size(), expected.size());
        for (std::uint64_t id : ids) {
            auto it = expected.find(id);
            ASSERT_EQ(table.Find(id), it == expected.end() ? nullptr : it->second) << "id " << id;
        }
        for (std::size_t i = 0; i < ids.size() / 2; ++i) {
            table.Insert(ids[i], p(1));
            expected[ids[i]] = p(1);
        }
    }
    EXPECT_EQ(table.Find(0), nullptr);
    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(ids[0]), nullptr);
}

TEST(SceneListsTest, NextSceneStartsEmptyAndTracksItsOwnObjects) {
    Runtime rt;
    std::vector<std::uint64_t> oldIds;
    rt.Scenes().Register("Full", [&](Scene& s) {
        for (int i = 0; i < 300; ++i) {
            Object& o = s.NewObject("marked");
            o.Add<Marker>();
            o.Add<Ticking>();
            oldIds.push_back(o.Id());
        }
    });
    rt.Scenes().Register("Small", [](Scene& s) {
        s.NewObject("only").Add<Other>();
        s.NewObject("ticker").Add<Ticking>();
    });
    ASSERT_TRUE(rt.Scenes().OpenNow("Full"));
    rt.Frame(1.0 / 60);
    Scene* full = rt.Scenes().ActiveScene();
    EXPECT_EQ(full->Count<Marker>(), 300);
    std::uint64_t fullRemovals = full->Removals();

    ASSERT_TRUE(rt.Scenes().OpenNow("Small"));
    Scene& small = *rt.Scenes().ActiveScene();
    EXPECT_EQ(small.ObjectCount(), 2u);
    EXPECT_EQ(small.Find<Marker>(true), nullptr);
    EXPECT_EQ(small.Count<Ticking>(true), 1);
    for (std::uint64_t id : oldIds)
        ASSERT_EQ(small.ObjectById(id), nullptr);
    Object* ticker = small.FindObject("ticker");
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(small.ObjectById(ticker->Id()), ticker);
    rt.Frame(1.0 / 60);
    rt.Frame(1.0 / 60);
    EXPECT_EQ(ticker->Get<Ticking>()->ticks, 2);  // updated once a frame, by this scene only

    // Removal counts of different scenes never meet, even when a new scene takes an old one's place.
    EXPECT_NE(small.Removals(), fullRemovals);
    std::uint64_t before = small.Removals();
    small.Destroy(ticker);
    rt.Frame(1.0 / 60);
    EXPECT_NE(small.Removals(), before);
    EXPECT_EQ(small.ObjectCount(), 1u);
    EXPECT_EQ(small.Count<Ticking>(true), 0);

    ASSERT_TRUE(rt.Scenes().OpenNow("Full"));
    Scene& again = *rt.Scenes().ActiveScene();
    EXPECT_EQ(again.Count<Marker>(true), 300);
    EXPECT_EQ(again.Find<Other>(true), nullptr);
    EXPECT_EQ(again.ObjectCount(), 300u);
}

// FindAll answers a few matches from the per-class lists, which know nothing of the hierarchy;
// whatever order the components arrived in, it must give them as a walk of the tree does.
TEST(SceneListsTest, FindAllGivesAFewMatchesInHierarchyOrder) {
    for (int matches = 1; matches <= 6; ++matches) {
        SCOPED_TRACE(matches);
        Runtime rt;
        rt.Scenes().Register("S", [&](Scene& s) {
            Object& a = s.NewObject("a");
            Object& b = s.NewObject("b");
            Object& deep = s.NewObject("deep", &s.NewObject("mid", &a));
            Object& late = s.NewObject("late", &b);
            // Components arrive deepest and last first.
            std::vector<Object*> hosts = {&late, &deep, &b, &a, &deep, &b};
            for (int i = 0; i < matches; ++i)
                hosts[std::size_t(i)]->Add<Marker>();
            s.NewObject("off", &a).Add<Marker>();
            s.FindObject("off")->SetActive(false);
            // Objects move after their components arrived.
            b.SetSiblingIndex(0);
            deep.SetParent(&b);
        });
        ASSERT_TRUE(rt.Scenes().OpenNow("S"));
        Scene& scene = *rt.Scenes().ActiveScene();
        for (bool includeInactive : {false, true}) {
            std::vector<Marker*> walked;
            for (const auto& root : scene.Roots())
                root->GetAllInChildren<Marker>(walked, includeInactive);
            EXPECT_EQ(scene.FindAll<Marker>(includeInactive), walked)
                << "inactive included: " << includeInactive;
            EXPECT_EQ(scene.Count<Marker>(includeInactive), int(walked.size()));
        }
    }
}

}  // namespace
}  // namespace dh
