#pragma once
// The speed-up behind type lookups (Object::Get<T>, Scene::Find<T>): each concrete component
// class gets a small dense number, and each looked-up type remembers per number whether that
// class is one, so a warm lookup costs no dynamic_cast. Included by Component.h; nothing outside
// platform/core needs it.
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "platform/core/Component.h"

namespace dh {

namespace detail {
// Each concrete component class gets a small dense number the first time it is added; type
// lookups remember per number whether that class is a T, so a Get<T>() costs no dynamic_cast once
// warm.
int NewComponentTypeIndex();
// How many classes have been numbered so far.
int ComponentTypeCount();
template <class T>
int ComponentTypeIndex() {
    static const int index = NewComponentTypeIndex();
    return index;
}

constexpr int kCastCacheSize = 512;
// Per looked-up type T: for each concrete class number, 0 not yet known, 1 a T, 2 not a T.
template <class T>
struct CastCache {
    static inline std::atomic<std::uint8_t> known[kCastCacheSize];
};

// Whether components of concrete class number `index` (one of them: `sample`) are T's.
template <class T>
bool ClassIsA(int index, Component* sample) {
    if (index < 0 || index >= kCastCacheSize)
        return dynamic_cast<T*>(sample) != nullptr;
    std::atomic<std::uint8_t>& slot = CastCache<T>::known[index];
    std::uint8_t known = slot.load(std::memory_order_relaxed);
    if (known == 0) {
        known = dynamic_cast<T*>(sample) ? 1 : 2;
        slot.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        return ClassIsA<T>(c->TypeIndex(), c) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);  // an interface beside Component
    }
}
}  // namespace detail

}  // namespace dh
