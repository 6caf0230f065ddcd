#pragma once
// An object of a scene or of a template: a name, an optional tag, an active flag, a transform
// (parent, ordered children, local position and scale) and a list of components. Children are
// owned by their parent, root objects by their scene (or by the template store).
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Vec.h"

namespace dh {

class Scene;

class Object {
public:
    explicit Object(std::string name = "Object");
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    std::string tag;

    // --- activity
    bool ActiveSelf() const { return active_; }
    // Active itself and every parent active (kept up to date as activity and parents change).
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // --- transform
    Vec3 localPosition;
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees about the view axis, counter-clockwise
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 world);
    Vec3 WorldScale() const;
    Object* Parent() const { return parent_; }
    // Moves this object under `parent` (nullptr: a root of its scene), as its last child, keeping
    // its local values.
    void SetParent(Object* parent);
    int ChildCount() const { return int(children_.size()); }
    Object* Child(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // Creates a child object at the end of the children.
    Object& AddChild(std::string name);
    // Depth-first search below this object (not including it), by name.
    Object* FindChild(const std::string& name) const;
    // "a/b/c" relative to this object.
    Object* FindPath(const std::string& path) const;
    std::string Path() const;

    // --- components
    template <class T, class... Args>
    T& Add(Args&&... args);
    template <class T>
    T* Get() const;
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    int ComponentIndex(const Component* c) const;

    Scene* GetScene() const { return scene_; }
    std::uint64_t Id() const { return id_; }
    bool IsDestroyed() const { return destroyed_; }

    // Deep copy of this object tree (components cloned, references inside remapped); the copy has
    // no scene and no parent.
    std::unique_ptr<Object> CloneTree() const;

private:
    friend class Scene;
    friend class SceneManager;
    friend class ReferenceMap;

    void AttachComponent(std::unique_ptr<Component> c, bool wantsUpdate);
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<Object> DetachFromParent();
    void ActivationChanged(bool becameActive);
    // Recomputes the cached activity of this object and, where it changed, of its subtree; the
    // scene learns which components join or leave its updates.
    void RefreshActivity();

    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t id_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool keepAcrossScenes_ = false;
};

namespace detail {
template <class T>
constexpr bool OverridesUpdate() {
    return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
}
template <class T>
std::unique_ptr<Component> CloneAs(const Component& c) {
    return std::make_unique<T>(static_cast<const T&>(c));
}

}  // namespace detail

template <class T, class... Args>
T& Object::Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(std::is_copy_constructible_v<T>, "components are copied when a template is created");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    c->cloner_ = &detail::CloneAs<T>;
    c->typeIndex_ = detail::ComponentTypeIndex<T>();
    AttachComponent(std::move(c), detail::OverridesUpdate<T>());
    return ref;
}

template <class T>
T* Object::Get() const {
    for (const auto& c : components_) {
        if (auto* t = detail::ComponentAs<T>(c.get()))
            return t;
    }
    return nullptr;
}

template <class T>
T* Object::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy())
        return nullptr;
    if (T* t = Get<T>())
        return t;
    for (const auto& child : children_) {
        if (!includeInactive && !child->active_)
            continue;
        if (T* t = child->GetInChildren<T>(includeInactive))
            return t;
    }
    return nullptr;
}

template <class T>
void Object::GetAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !active_)
        return;
    for (const auto& c : components_) {
        if (auto* t = detail::ComponentAs<T>(c.get()))
            out.push_back(t);
    }
    for (const auto& child : children_)
        child->GetAllInChildren<T>(out, includeInactive);
}

// Maps objects and components of a template to those of its copy while a tree is copied.
// Pointers that lead outside the copied tree are left as they are.
class ReferenceMap {
public:
    Object* Map(Object* original) const;
    Component* Map(Component* original) const;
    template <class T>
    void Remap(T*& pointer) const {
        if (!pointer)
            return;
        if constexpr (std::is_base_of_v<Object, T>) {
            pointer = static_cast<T*>(Map(static_cast<Object*>(pointer)));
        } else {
            pointer = static_cast<T*>(Map(static_cast<Component*>(pointer)));
        }
    }
    template <class T>
    void Remap(std::vector<T*>& pointers) const {
        for (auto*& p : pointers)
            Remap(p);
    }

private:
    friend class Object;
    std::vector<std::pair<const Object*, Object*>> objects_;
};

}  // namespace dh
