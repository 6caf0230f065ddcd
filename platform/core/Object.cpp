/*
 * Keeps the object tree: ownership through child lists, a cached activity flag, world transforms
 * worked out on demand, and deep copies. A change of parent or active flag first refreshes the
 * cache down the subtree, which lets the scene sync its update list, and then runs the component
 * hooks if the object has just become active. Those hooks need a started scene; before that,
 * Scene::Begin takes care of them. Copies are built without a scene, so they get no start hooks
 * here.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <functional>

#include "platform/core/Scene.h"

namespace dh {

namespace {
// Starts at 1 because the scene's id table marks an empty slot with id 0.
std::atomic<std::uint64_t> nextObjectId{1};
}

Object::Object(std::string n) : name(std::move(n)), id_(nextObjectId++) {}

Object::~Object() {
    destroyed_ = true;
    // Children go first, then our own components, newest first.
    children_.clear();
    while (!components_.empty())
        components_.pop_back();
    if (scene_)
        scene_->Unregister(*this);
}

void Object::SetActive(bool active) {
    if (active_ == active)
        return;
    // Read before the refresh, so that only a real change from inactive to active runs the hooks.
    // Under an inactive parent, only active_ changes.
    bool wasActive = activeInHierarchy_;
    active_ = active;
    RefreshActivity();
    if (!wasActive && activeInHierarchy_)
        ActivationChanged(true);
}

void Object::RefreshActivity() {
    bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
    // Descendants depend on this object only through this value, so if it is unchanged the whole
    // subtree is still right.
    if (now == activeInHierarchy_)
        return;
    activeInHierarchy_ = now;
    if (scene_) {
        for (auto& c : components_)
            scene_->SyncUpdates(*c);
    }
    for (auto& child : children_)
        child->RefreshActivity();
}

// Gives EarlyStart once in a component's life but OnEnabled at each activation. EarlyStart may
// switch the component or object off again, hence the check that follows it.
void Object::ActivationChanged(bool becameActive) {
    if (!becameActive || !scene_ || !scene_->Started() || !active_)
        return;
    for (auto& c : components_) {
        if (!c->earlyStarted_) {
            c->earlyStarted_ = true;
            c->EarlyStart();
        }
        if (c->enabled_ && ActiveInHierarchy()) {
            c->OnEnabled();
            if (!c->started_)
                scene_->QueueStart(*c);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i]->active_)
            children_[i]->ActivationChanged(true);
    }
}

// Rotation plays no part: a parent at x 10 with scale 2 puts a child with local x 3 at 10 + 3 * 2
// = 16.
Vec3 Object::WorldPosition() const {
    if (!parent_)
        return localPosition;
    return parent_->WorldPosition() + localPosition.Scaled(parent_->WorldScale());
}

void Object::SetWorldPosition(Vec3 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    Vec3 origin = parent_->WorldPosition();
    Vec3 scale = parent_->WorldScale();
    // Undoes WorldPosition: for a parent at x 10 with scale 2, world x 16 gives (16 - 10) / 2 = 3.
    // An axis with scale 0 has no inverse and gets local 0.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localPosition = {safeDiv(world.x - origin.x, scale.x), safeDiv(world.y - origin.y, scale.y),
                     safeDiv(world.z - origin.z, scale.z)};
}

Vec3 Object::WorldScale() const {
    if (!parent_)
        return localScale;
    return parent_->WorldScale().Scaled(localScale);
}

// Hands ownership to the caller, who must place the object again or let it be destroyed. scene_
// and the cached activity stay as they were until then.
std::unique_ptr<Object> Object::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
        assert(it != siblings.end());
        std::unique_ptr<Object> self = std::move(*it);
        siblings.erase(it);
        parent_ = nullptr;
        return self;
    }
    if (scene_)
        return scene_->TakeRoot(this);
    return nullptr;
}

void Object::SetParent(Object* newParent) {
    if (newParent == parent_)
        return;
    for (Object* p = newParent; p; p = p->parent_) {
        if (p == this)
            return;  // would make a cycle
    }
    std::unique_ptr<Object> self = DetachFromParent();
    if (!self)
        return;  // a template root: its owner keeps it
    bool wasInactive = !activeInHierarchy_;
    if (newParent) {
        parent_ = newParent;
        RefreshActivity();
        if (newParent->scene_ != scene_)
            SetSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(self));
    } else if (scene_) {
        scene_->InsertRoot(std::move(self));
    }
    // The hooks come last, when parent, scene and child list already agree, since a hook may look
    // at any of them.
    if (wasInactive && activeInHierarchy_)
        ActivationChanged(true);
}

Object* Object::Child(int index) const {
    if (index < 0 || index >= int(children_.size()))
        return nullptr;
    return children_[index].get();
}

int Object::SiblingIndex() const {
    const std::vector<std::unique_ptr<Object>>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (scene_)
        list = &scene_->roots_;
    if (!list)
        return 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].get() == this)
            return int(i);
    }
    return 0;
}

void Object::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<Object>>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (scene_)
        list = &scene_->roots_;
    if (!list)
        return;
    int current = SiblingIndex();
    // The index is the final place, counted after removal: moving the first of A B C D to 2 leaves
    // B C D, then gives B C A D. Values out of range go to the nearest end.
    index = std::clamp(index, 0, int(list->size()) - 1);
    std::unique_ptr<Object> self = std::move((*list)[current]);
    list->erase(list->begin() + current);
    list->insert(list->begin() + index, std::move(self));
}

Object& Object::AddChild(std::string childName) {
    auto child = std::make_unique<Object>(std::move(childName));
    Object& ref = *child;
    child->parent_ = this;
    child->activeInHierarchy_ = activeInHierarchy_;
    if (children_.empty())
        children_.reserve(4);
    children_.push_back(std::move(child));
    if (scene_) {
        ref.SetSceneRecursive(scene_);
    }
    return ref;
}

Object* Object::FindChild(const std::string& childName) const {
    for (const auto& c : children_) {
        if (c->name == childName)
            return c.get();
        // A whole branch is searched before the next sibling, so a deep match under the first
        // child wins over a direct child further on.
        if (Object* deeper = c->FindChild(childName))
            return deeper;
    }
    return nullptr;
}

Object* Object::FindPath(const std::string& path) const {
    const Object* at = this;
    std::size_t start = 0;
    while (at && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Object* next = nullptr;
        // Takes the first child of that name and does not go back: with two children "a" of which
        // only the second has a "b", "a/b" gives null.
        for (const auto& c : at->children_) {
            if (c->name == part) {
                next = c.get();
                break;
            }
        }
        at = next;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return const_cast<Object*>(at == this ? nullptr : at);
}

std::string Object::Path() const {
    if (!parent_)
        return name;
    return parent_->Path() + "/" + name;
}

int Object::ComponentIndex(const Component* c) const {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (components_[i].get() == c)
            return int(i);
    }
    return -1;
}

void Object::AttachComponent(std::unique_ptr<Component> c, bool wantsUpdate) {
    c->object_ = this;
    c->wantsUpdate_ = wantsUpdate;
    Component& ref = *c;
    if (components_.empty())
        components_.reserve(4);
    components_.push_back(std::move(c));
    if (scene_)
        scene_->IndexComponent(ref);
    // In a started scene the hooks run here, before Add returns, while Start waits in the scene's
    // queue. EarlyStart may disable the component or its object, so both are checked again.
    if (scene_ && scene_->Started() && ActiveInHierarchy()) {
        ref.earlyStarted_ = true;
        ref.EarlyStart();
        if (ref.enabled_ && ActiveInHierarchy()) {
            ref.OnEnabled();
            scene_->QueueStart(ref);
        }
    }
}

void Object::SetSceneRecursive(Scene* scene) {
    if (scene_ == scene) {
        for (auto& c : children_)
            c->SetSceneRecursive(scene);
        return;
    }
    if (scene_)
        scene_->Unregister(*this);
    // Set before Register, whose SyncUpdates admits only components whose object already points at
    // that scene.
    scene_ = scene;
    if (scene_)
        scene_->Register(*this);
    for (auto& c : children_)
        c->SetSceneRecursive(scene);
}

// Works in three passes over one list of source and copy pairs: shapes, components, references.
// References come last because they may lead to any object or component of the tree.
std::unique_ptr<Object> Object::CloneTree() const {
    ReferenceMap map;
    // First the bare tree, so that every reference inside it has a target to point at.
    std::function<std::unique_ptr<Object>(const Object&, Object*)> shape = [&](const Object& src,
                                                                               Object* parent) {
        auto copy = std::make_unique<Object>(src.name);
        copy->tag = src.tag;
        copy->localPosition = src.localPosition;
        copy->localScale = src.localScale;
        copy->localRotation = src.localRotation;
        copy->active_ = src.active_;
        copy->activeInHierarchy_ = src.active_ && (!parent || parent->activeInHierarchy_);
        copy->parent_ = parent;
        map.objects_.emplace_back(&src, copy.get());
        copy->children_.reserve(src.children_.size());
        for (const auto& child : src.children_)
            copy->children_.push_back(shape(*child, copy.get()));
        return copy;
    };
    std::unique_ptr<Object> root = shape(*this, nullptr);
    // Then the components, cloned with their authored values.
    for (auto& [src, dst] : map.objects_) {
        dst->components_.reserve(src->components_.size());
        for (const auto& c : src->components_) {
            std::unique_ptr<Component> clone = c->Clone();
            clone->object_ = dst;
            // Same order as in the source, which ReferenceMap relies on to find a component by its
            // index.
            dst->components_.push_back(std::move(clone));
        }
    }
    for (auto& [src, dst] : map.objects_) {
        for (auto& c : dst->components_)
            c->RemapReferences(map);
    }
    return root;
}

Object* ReferenceMap::Map(Object* original) const {
    for (const auto& [src, dst] : objects_) {
        if (src == original)
            return dst;
    }
    return original;
}

Component* ReferenceMap::Map(Component* original) const {
    // Finds the copy by owner and index: the third component of a source object maps to the third
    // of its copy. Needs a non-null pointer, which Remap ensures.
    Object* owner = original->ObjectPtr();
    for (const auto& [src, dst] : objects_) {
        if (src == owner) {
            int index = src->ComponentIndex(original);
            if (index >= 0 && index < int(dst->components_.size()))
                return dst->components_[index].get();
            return original;
        }
    }
    return original;
}

}  // namespace dh
