#pragma once
// How a scene finds components by type without walking its tree: through its index of
// components by class (detail/SceneIndex.h) and each type's memory of which classes are of it.
// Included by Scene.h.
#include <vector>

#include "platform/core/Scene.h"

namespace dh {

template <class T, class Visit>
void Scene::ForEachOfType(bool includeInactive, Visit visit) const {
    // The classes that are T's among those present, worked out again only when a class arrives.
    struct Memo {
        std::uint64_t generation = 0;
        std::vector<int> classes;
    };
    static thread_local Memo memo;
    if (memo.generation != byType_.generation) {
        memo.classes.clear();
        for (int k : byType_.present) {
            if (detail::ClassIsA<T>(k, byType_.lists[std::size_t(k)].front()))
                memo.classes.push_back(k);
        }
        memo.generation = byType_.generation;
    }
    for (int k : memo.classes) {
        for (Component* c : byType_.lists[std::size_t(k)]) {
            if (!includeInactive && !c->ObjectPtr()->ActiveInHierarchy())
                continue;
            if (!visit(c))
                return;
        }
    }
}

template <class T>
T* Scene::Find(bool includeInactive) const {
    if (byType_.untyped == 0) {
        // Usually there is just one: then no walk is needed to know it comes first.
        Component* only = nullptr;
        int matches = 0;
        ForEachOfType<T>(includeInactive, [&](Component* c) {
            only = c;
            return ++matches < 2;
        });
        if (matches == 0)
            return nullptr;
        if (matches == 1)
            return detail::ComponentAs<T>(only);
    }
    for (const auto& root : roots_) {
        if (T* t = root->GetInChildren<T>(includeInactive))
            return t;
    }
    return nullptr;
}

template <class T>
int Scene::Count(bool includeInactive) const {
    if (byType_.untyped > 0)
        return int(FindAll<T>(includeInactive).size());
    int count = 0;
    ForEachOfType<T>(includeInactive, [&](Component*) {
        ++count;
        return true;
    });
    return count;
}

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
    std::vector<T*> out;
    if (byType_.untyped == 0) {
        // A few matches are put in hierarchy order without walking the whole tree.
        Component* found[kFewMatches];
        std::size_t matches = 0;
        ForEachOfType<T>(includeInactive, [&](Component* c) {
            if (matches < kFewMatches)
                found[matches] = c;
            return ++matches <= kFewMatches;
        });
        if (matches <= kFewMatches) {
            InHierarchyOrder(found, matches);
            out.reserve(matches);
            for (std::size_t i = 0; i < matches; ++i)
                out.push_back(detail::ComponentAs<T>(found[i]));
            return out;
        }
    }
    for (const auto& root : roots_)
        root->GetAllInChildren<T>(out, includeInactive);
    return out;
}

}  // namespace dh
