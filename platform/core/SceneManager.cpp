/*
 * Keeps the build list and swaps the one active scene for another. A load request is only checked
 * and stored in `pending_`, and `ApplyPendingSwitch` later hands it to `SwitchTo`, while `OpenNow`
 * goes there directly. `SwitchTo` carries the kept roots and their pending removals out of the old
 * scene, destroys it, and puts them into the new one before the builder and `Begin()` run.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace dh {

void SceneManager::Register(std::string name, Builder builder) {
    buildList_.push_back({std::move(name), std::move(builder)});
}

void SceneManager::ClearBuildList() {
    buildList_.clear();
}

int SceneManager::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i) {
        if (buildList_[i].name == name)
            return int(i);
    }
    return -1;
}

void SceneManager::LoadScene(const std::string& name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Write("Scene '" + name + "' is not in the build list");
        return;
    }
    // A later request in the same frame overwrites this one, so a single switch happens, to the
    // last valid scene asked for.
    pending_ = index;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log::Write("Scene build index " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    pending_ = buildIndex;
}

bool SceneManager::OpenNow(const std::string& name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Write("Scene '" + name + "' is not in the build list");
        return false;
    }
    // Drops an earlier request, which would otherwise replace this scene at the end of the frame.
    pending_.reset();
    SwitchTo(index);
    return true;
}

bool SceneManager::ApplyPendingSwitch() {
    if (!pending_)
        return false;
    int index = *pending_;
    // Cleared before the switch, so that a `LoadScene` call made while the new scene is built or
    // begins stays pending for the next call.
    pending_.reset();
    SwitchTo(index);
    return true;
}

void SceneManager::SwitchTo(int index) {
    std::vector<std::unique_ptr<Object>> kept;
    std::vector<Scene::PendingDestroy> keptDestroys;
    if (active_) {
        auto& roots = active_->roots_;
        // `i` stands still after an erase because the next root slides into its place: with roots
        // A, K, B and K kept, B is examined at index 1 too.
        for (std::size_t i = 0; i < roots.size();) {
            if (roots[i]->keepAcrossScenes_) {
                kept.push_back(std::move(roots[i]));
                roots.erase(roots.begin() + long(i));
            } else {
                ++i;
            }
        }
        // A delayed removal follows its object, with `due` unchanged, when the id belongs to a
        // kept root or to anything below it. The others are dropped with the old scene.
        for (auto& pd : active_->pendingDestroys_) {
            for (auto& k : kept) {
                Object* hit = k->id_ == pd.id ? k.get() : nullptr;
                if (!hit) {
                    std::function<bool(Object&)> contains = [&](Object& o) {
                        if (o.id_ == pd.id)
                            return true;
                        for (auto& c : o.children_)
                            if (contains(*c))
                                return true;
                        return false;
                    };
                    if (contains(*k))
                        hit = k.get();
                }
                if (hit)
                    keptDestroys.push_back(pd);
            }
        }
        // The kept trees are detached while the old scene still exists, since `reset()` destroys
        // it and the objects left in it.
        for (auto& k : kept)
            k->SetSceneRecursive(nullptr);
        active_.reset();
    }
    active_ = std::make_unique<Scene>(buildList_[index].name, index);
    ++openings_;
    // Kept objects come first in the new scene's hierarchy, as they arrived first.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // The reference is taken first because `kept[i]` is null once its object has moved into
        // the roots.
        Object& ref = *kept[i];
        active_->roots_.insert(active_->roots_.begin() + long(i), std::move(kept[i]));
        ref.SetSceneRecursive(active_.get());
    }
    // This replaces the whole list, so it has to come before the builder, whose own delayed
    // removals would be lost otherwise.
    active_->pendingDestroys_ = std::move(keptDestroys);
    if (buildList_[index].builder)
        buildList_[index].builder(*active_);
    active_->Begin();
}

// Kept objects go too, because they are ordinary roots owned by the active scene.
void SceneManager::CloseAll() {
    pending_.reset();
    active_.reset();
}

}  // namespace dh
