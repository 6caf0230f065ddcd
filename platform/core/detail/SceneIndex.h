#pragma once
// The speed-up machinery of a scene: its objects by id and its components by class, so that
// lookups need not walk the tree. Included by Scene.h; nothing outside platform/core needs it.
#include <cstdint>
#include <vector>

namespace dh {

class Component;
class Object;

namespace detail {
// The objects of a scene by id: open addressing with linear probing, so that an object joining or
// leaving a scene costs no allocation of its own. Id 0 is never given to an object.
class ObjectIdTable {
public:
    Object* Find(std::uint64_t id) const;
    void Insert(std::uint64_t id, Object* object);  // replaces an entry of the same id
    void Erase(std::uint64_t id);
    std::size_t Size() const { return size_; }
    // Empties the table, keeping its room.
    void Clear();

private:
    struct Slot {
        std::uint64_t id = 0;
        Object* object = nullptr;
    };
    std::size_t Home(std::uint64_t id) const;
    void Grow();

    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t size_ = 0;
    int shift_ = 64;
};
}  // namespace detail

namespace detail {
// The components of a scene's objects by concrete class number (in no particular order).
struct ComponentsByType {
    std::vector<std::vector<Component*>> lists;
    std::vector<int> present;    // class numbers whose list is not empty
    std::vector<int> presentAt;  // by class number: place in `present`, -1 if absent
    // Changes (to a number no scene has used) whenever a class's list stops being empty.
    std::uint64_t generation = 0;
    int untyped = 0;  // components made outside Object::Add, found only by walking
};
}  // namespace detail

}  // namespace dh
