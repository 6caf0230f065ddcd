#include "platform/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace dh {

namespace {
std::atomic<std::uint64_t> typesGenerations{1};
// Every scene's removal count is drawn from here, so that no two scenes ever show the same count.
std::atomic<std::uint64_t> removalCounts{1};

// What the last scene closed on this thread leaves to the next one: its lists, emptied, with their
// room kept, so that opening a scene does not allocate them all again.
struct SpareLists {
    bool filled = false;
    std::vector<std::vector<Component*>> byType;
    std::vector<int> presentAt;
    detail::ObjectIdTable byId;
    std::vector<Component*> updateList;
};
thread_local SpareLists spare;

// Components in the order of their execution-order numbers, keeping the order among equals. When
// the numbers are all the same, as in most scenes, nothing moves and nothing is allocated.
int OrderOf(const Component* c) {
    return c ? c->ExecutionOrder() : 0;
}

void SortByExecutionOrder(std::vector<Component*>& components) {
    if (components.size() < 2)
        return;
    const int first = OrderOf(components.front());
    bool mixed = false;
    for (std::size_t i = 1; i < components.size() && !mixed; ++i)
        mixed = OrderOf(components[i]) != first;
    if (!mixed)
        return;
    std::vector<std::pair<int, Component*>> keyed;
    keyed.reserve(components.size());
    for (Component* c : components)
        keyed.emplace_back(OrderOf(c), c);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        components[i] = keyed[i].second;
}
}  // namespace

namespace detail {

std::size_t ObjectIdTable::Home(std::uint64_t id) const {
    // Ids are handed out one after another; the multiplication spreads them over the table.
    return std::size_t((id * 0x9E3779B97F4A7C15ull) >> shift_);
}

Object* ObjectIdTable::Find(std::uint64_t id) const {
    if (size_ == 0 || id == 0)
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(id);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.id == id)
            return slot.object;
        if (slot.id == 0)
            return nullptr;
    }
}

void ObjectIdTable::Insert(std::uint64_t id, Object* object) {
    if ((size_ + 1) * 2 > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(id);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.id == id) {
            slot.object = object;
            return;
        }
        if (slot.id == 0) {
            slot = {id, object};
            ++size_;
            return;
        }
    }
}

void ObjectIdTable::Erase(std::uint64_t id) {
    if (size_ == 0 || id == 0)
        return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = Home(id);
    while (slots_[hole].id != id) {
        if (slots_[hole].id == 0)
            return;
        hole = (hole + 1) & mask;
    }
    // Close the gap: a later entry of the same run moves back into the hole when a search for it,
    // which walks from its home to where it sits, passes the hole (distances wrap with the table).
    for (std::size_t next = (hole + 1) & mask; slots_[next].id != 0; next = (next + 1) & mask) {
        const std::size_t walk = (next - Home(slots_[next].id)) & mask;
        if (walk < ((next - hole) & mask))
            continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = Slot{};
    --size_;
}

void ObjectIdTable::Clear() {
    if (size_ == 0)
        return;
    std::fill(slots_.begin(), slots_.end(), Slot{});
    size_ = 0;
}

void ObjectIdTable::Grow() {
    std::vector<Slot> old = std::move(slots_);
    std::size_t capacity = std::max<std::size_t>(old.size() * 2, 256);
    slots_.assign(capacity, Slot{});
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1)
        --shift_;
    size_ = 0;
    for (const Slot& slot : old) {
        if (slot.id != 0)
            Insert(slot.id, slot.object);
    }
}

}  // namespace detail

Scene::Scene(std::string name, int buildIndex)
    : name_(std::move(name)), buildIndex_(buildIndex), removals_(removalCounts++) {
    byType_.generation = typesGenerations++;
    if (spare.filled) {
        byType_.lists = std::move(spare.byType);
        byType_.presentAt = std::move(spare.presentAt);
        byId_ = std::move(spare.byId);
        updateList_ = std::move(spare.updateList);
        spare = SpareLists{};
    }
    // Room for every component class the game has used so far.
    std::size_t classes = std::size_t(detail::ComponentTypeCount()) + 16;
    if (byType_.lists.size() < classes) {
        byType_.lists.resize(classes);
        byType_.presentAt.resize(classes, -1);
    }
}

Scene::~Scene() {
    // Destroy from the last root to the first so later objects, which may refer to earlier
    // ones, go first. Nothing looks the scene's objects up any more, so they do not leave its
    // lists one by one; the lists are emptied at the end instead.
    started_ = false;
    closing_ = true;
    while (!roots_.empty()) {
        std::unique_ptr<Object> last = std::move(roots_.back());
        roots_.pop_back();
        last.reset();
    }
    for (int k : byType_.present) {
        byType_.lists[std::size_t(k)].clear();
        byType_.presentAt[std::size_t(k)] = -1;
    }
    byType_.present.clear();
    byId_.Clear();
    updateList_.clear();
    if (!spare.filled || spare.byType.size() < byType_.lists.size()) {
        spare.byType = std::move(byType_.lists);
        spare.presentAt = std::move(byType_.presentAt);
        spare.byId = std::move(byId_);
        spare.updateList = std::move(updateList_);
        spare.filled = true;
    }
}

void Scene::Register(Object& o) {
    byId_.Insert(o.id_, &o);
    for (auto& c : o.components_) {
        IndexComponent(*c);
        SyncUpdates(*c);
    }
}

void Scene::IndexComponent(Component& c) {
    if (c.typeSlot_ != -1)
        return;
    if (c.typeIndex_ < 0) {
        c.typeSlot_ = -2;
        ++byType_.untyped;
        return;
    }
    const std::size_t k = std::size_t(c.typeIndex_);
    if (k >= byType_.lists.size()) {
        std::size_t size = std::max({k + 1, byType_.lists.size() * 2, std::size_t(64)});
        byType_.lists.resize(size);
        byType_.presentAt.resize(size, -1);
    }
    std::vector<Component*>& list = byType_.lists[k];
    if (list.empty()) {
        byType_.presentAt[k] = int(byType_.present.size());
        byType_.present.push_back(c.typeIndex_);
        byType_.generation = typesGenerations++;
    }
    c.typeSlot_ = int(list.size());
    list.push_back(&c);
}

void Scene::UnindexComponent(Component& c) {
    if (c.typeSlot_ == -2) {
        --byType_.untyped;
    } else if (c.typeSlot_ >= 0) {
        const std::size_t k = std::size_t(c.typeIndex_);
        std::vector<Component*>& list = byType_.lists[k];
        Component* last = list.back();
        list[std::size_t(c.typeSlot_)] = last;
        last->typeSlot_ = c.typeSlot_;
        list.pop_back();
        if (list.empty()) {
            int at = byType_.presentAt[k];
            int moved = byType_.present.back();
            byType_.present[std::size_t(at)] = moved;
            byType_.presentAt[std::size_t(moved)] = at;
            byType_.present.pop_back();
            byType_.presentAt[k] = -1;
        }
    }
    c.typeSlot_ = -1;
}

void Scene::Unregister(Object& o) {
    if (closing_)
        return;
    byId_.Erase(o.id_);
    removals_ = removalCounts++;
    for (auto& c : o.components_) {
        if (c->startQueued_)
            Dequeue(*c);
        if (c->updateSlot_ >= 0)
            LeaveUpdates(*c);
        UnindexComponent(*c);
    }
}

void Scene::SyncUpdates(Component& c) {
    const Object* o = c.object_;
    bool wants = c.wantsUpdate_ && c.updating_ && c.started_ && c.enabled_ && o && o->scene_ == this &&
                 o->activeInHierarchy_ && !o->destroyed_;
    if (wants == (c.updateSlot_ >= 0))
        return;
    if (wants) {
        c.updateSlot_ = int(updateList_.size());
        updateList_.push_back(&c);
    } else {
        LeaveUpdates(c);
    }
}

void Scene::LeaveUpdates(Component& c) {
    if (c.updateSlot_ < 0)
        return;
    updateList_[std::size_t(c.updateSlot_)] = nullptr;
    c.updateSlot_ = -1;
    ++updateHoles_;
}

Object& Scene::NewObject(std::string name, Object* parent) {
    if (parent)
        return parent->AddChild(std::move(name));
    auto o = std::make_unique<Object>(std::move(name));
    Object& ref = *o;
    InsertRoot(std::move(o));
    return ref;
}

Object& Scene::Create(const Object& original, Object* parent) {
    std::unique_ptr<Object> copy = original.CloneTree();
    Object& ref = *copy;
    if (parent) {
        copy->parent_ = parent;
        ref.RefreshActivity();
        parent->children_.push_back(std::move(copy));
        ref.SetSceneRecursive(this);
    } else {
        InsertRoot(std::move(copy));
    }
    if (started_ && ref.ActiveInHierarchy())
        RunEarly(ref);
    return ref;
}

Object& Scene::Create(const Object& original, Vec3 position, Object* parent) {
    std::unique_ptr<Object> copy = original.CloneTree();
    copy->localPosition = position;
    Object& ref = *copy;
    if (parent) {
        copy->parent_ = parent;
        ref.RefreshActivity();
        parent->children_.push_back(std::move(copy));
        ref.SetSceneRecursive(this);
        ref.SetWorldPosition(position);
    } else {
        InsertRoot(std::move(copy));
    }
    if (started_ && ref.ActiveInHierarchy())
        RunEarly(ref);
    return ref;
}

void Scene::RunEarly(Object& o) {
    if (!o.active_)
        return;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (!c.earlyStarted_) {
            c.earlyStarted_ = true;
            c.EarlyStart();
        }
        if (c.enabled_ && o.ActiveInHierarchy()) {
            c.OnEnabled();
            if (!c.started_)
                QueueStart(c);
        }
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        RunEarly(*o.children_[i]);
}

void Scene::InsertRoot(std::unique_ptr<Object> o, bool atFront) {
    o->parent_ = nullptr;
    Object& ref = *o;
    ref.RefreshActivity();
    if (atFront)
        roots_.insert(roots_.begin(), std::move(o));
    else
        roots_.push_back(std::move(o));
    ref.SetSceneRecursive(this);
}

std::unique_ptr<Object> Scene::TakeRoot(Object* o) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [o](auto& p) { return p.get() == o; });
    if (it == roots_.end())
        return nullptr;
    std::unique_ptr<Object> taken = std::move(*it);
    roots_.erase(it);
    return taken;
}

void Scene::Destroy(Object* object, float delaySeconds) {
    if (!object || object->scene_ != this)
        return;
    Runtime* rt = Runtime::CurrentOrNull();
    double now = rt ? rt->Clock().Now() : 0.0;
    pendingDestroys_.push_back({object->id_, now + std::max(0.0f, delaySeconds)});
    nextDestroyDue_ = std::min(nextDestroyDue_, pendingDestroys_.back().due);
}

void Scene::KeepAcrossScenes(Object* object) {
    if (!object || object->scene_ != this)
        return;
    if (object->parent_)
        object->SetParent(nullptr);
    object->keepAcrossScenes_ = true;
}

namespace {

// Depth first in hierarchy order, stopping at the first object `match` accepts.
template <class Match>
Object* FirstInTree(Object& o, const Match& match) {
    if (match(o))
        return &o;
    for (int i = 0; i < o.ChildCount(); ++i) {
        if (Object* hit = FirstInTree(*o.Child(i), match))
            return hit;
    }
    return nullptr;
}

template <class Match>
Object* FirstInScene(const std::vector<std::unique_ptr<Object>>& roots, const Match& match) {
    for (const auto& root : roots) {
        if (Object* hit = FirstInTree(*root, match))
            return hit;
    }
    return nullptr;
}

}  // namespace

Object* Scene::FindTagged(const std::string& tag) const {
    return FirstInScene(roots_, [&](const Object& o) { return o.ActiveInHierarchy() && o.tag == tag; });
}

Object* Scene::FindObject(const std::string& nameOrPath) const {
    std::size_t slash = nameOrPath.find('/');
    std::string first = slash == std::string::npos ? nameOrPath : nameOrPath.substr(0, slash);
    std::string rest = slash == std::string::npos ? std::string() : nameOrPath.substr(slash + 1);
    auto target = [&](Object& o) -> Object* {
        if (o.name != first)
            return nullptr;
        return rest.empty() ? &o : o.FindPath(rest);
    };
    // An active match wins over an inactive one found earlier.
    Object* inactiveMatch = nullptr;
    Object* activeMatch = FirstInScene(roots_, [&](Object& o) {
        Object* hit = target(o);
        if (!hit)
            return false;
        if (hit->ActiveInHierarchy())
            return true;
        if (!inactiveMatch)
            inactiveMatch = hit;
        return false;
    });
    if (activeMatch)
        return rest.empty() ? activeMatch : target(*activeMatch);
    return inactiveMatch;
}

Object* Scene::ObjectById(std::uint64_t id) const {
    return byId_.Find(id);
}

namespace {
// Where a component sits in its scene's hierarchy: the place of each object from the root down,
// then the component's place on its object.
std::vector<int> HierarchyKey(const std::vector<std::unique_ptr<Object>>& roots, const Component* c) {
    std::vector<int> key;
    const Object* o = c->ObjectPtr();
    key.push_back(o->ComponentIndex(c));
    for (; o->Parent(); o = o->Parent())
        key.push_back(o->SiblingIndex());
    int root = 0;
    while (std::size_t(root) < roots.size() && roots[std::size_t(root)].get() != o)
        ++root;
    key.push_back(root);
    std::reverse(key.begin(), key.end());
    return key;
}

// Whether `a` comes before `b` depth first. The last entry of a key is the component's place,
// the ones before it the object's path.
bool ComesFirst(const std::vector<int>& a, const std::vector<int>& b) {
    const std::size_t pathA = a.size() - 1, pathB = b.size() - 1;
    for (std::size_t i = 0; i < std::min(pathA, pathB); ++i) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    if (pathA != pathB)
        return pathA < pathB;  // an object's components come before its children's
    return a.back() < b.back();
}
}  // namespace

void Scene::InHierarchyOrder(Component** components, std::size_t count) const {
    if (count < 2)
        return;
    std::vector<std::pair<std::vector<int>, Component*>> keyed;
    keyed.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        keyed.emplace_back(HierarchyKey(roots_, components[i]), components[i]);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return ComesFirst(a.first, b.first); });
    for (std::size_t i = 0; i < count; ++i)
        components[i] = keyed[i].second;
}

namespace {
void Visit(Object& o, const std::function<void(Object&)>& visit, bool includeInactive) {
    if (!includeInactive && !o.ActiveSelf())
        return;
    visit(o);
    for (int i = 0; i < o.ChildCount(); ++i)
        Visit(*o.Child(i), visit, includeInactive);
}
}  // namespace

void Scene::ForEachObject(const std::function<void(Object&)>& visit, bool includeInactive) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
        Visit(*roots_[i], visit, includeInactive);
}

void Scene::QueueStart(Component& c) {
    if (c.startQueued_ || c.started_)
        return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Scene::Dequeue(Component& c) {
    c.startQueued_ = false;
    auto it = std::find(startQueue_.begin(), startQueue_.end(), &c);
    if (it != startQueue_.end())
        *it = nullptr;
}

void Scene::FlushStarts() {
    while (!startQueue_.empty()) {
        std::vector<Component*> batch;
        batch.swap(startQueue_);
        SortByExecutionOrder(batch);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Component* c = batch[i];
            if (!c)
                continue;
            // A component dequeued by an earlier Start() in this batch is nulled in startQueue_,
            // not in `batch`; check that it still wants its start.
            if (!c->startQueued_)
                continue;
            c->startQueued_ = false;
            if (c->started_ || !c->IsActiveAndEnabled())
                continue;
            c->started_ = true;
            c->Start();
            SyncUpdates(*c);
        }
    }
}

namespace {
// The components of active objects that have not passed their early moment, in hierarchy order.
void CollectEarly(Object& o, std::vector<Component*>& early) {
    if (!o.ActiveInHierarchy())
        return;
    for (const auto& c : o.Components()) {
        if (!c->HasEarlyStarted())
            early.push_back(c.get());
    }
    for (int i = 0; i < o.ChildCount(); ++i)
        CollectEarly(*o.Child(i), early);
}
}  // namespace

void Scene::Begin() {
    started_ = true;
    std::vector<Component*> early;
    for (std::size_t i = 0; i < roots_.size(); ++i)
        CollectEarly(*roots_[i], early);
    SortByExecutionOrder(early);
    for (Component* c : early) {
        // Objects can be destroyed only at the end of a frame, so `c` is still alive here.
        if (c->earlyStarted_ || !c->object_->ActiveInHierarchy())
            continue;
        c->earlyStarted_ = true;
        c->EarlyStart();
        if (c->enabled_ && c->object_->ActiveInHierarchy()) {
            c->OnEnabled();
            QueueStart(*c);
        }
    }
    FlushStarts();
}

void Scene::Update() {
    FlushStarts();
    if (updateHoles_ > 0) {
        std::size_t kept = 0;
        for (Component* c : updateList_) {
            if (!c)
                continue;
            c->updateSlot_ = int(kept);
            updateList_[kept++] = c;
        }
        updateList_.resize(kept);
        updateHoles_ = 0;
    }
    // Updates may switch components off or on as they run: one that leaves is taken off at once
    // and not called; one that joins is called from the next frame. Objects are destroyed only
    // at the end of the frame, so every entry is still alive here.
    const std::size_t count = updateList_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* c = updateList_[i])
            c->Update();
    }
}

void Scene::EndOfFrame(double now) {
    if (pendingDestroys_.empty() || now + 1e-9 < nextDestroyDue_)
        return;
    std::vector<std::uint64_t> due;
    nextDestroyDue_ = std::numeric_limits<double>::infinity();
    auto keep = pendingDestroys_.begin();
    for (auto it = pendingDestroys_.begin(); it != pendingDestroys_.end(); ++it) {
        if (it->due <= now + 1e-9) {
            due.push_back(it->id);
        } else {
            nextDestroyDue_ = std::min(nextDestroyDue_, it->due);
            *keep++ = *it;
        }
    }
    pendingDestroys_.erase(keep, pendingDestroys_.end());
    for (std::uint64_t id : due) {
        Object* o = ObjectById(id);
        if (!o)
            continue;  // already gone with a parent
        std::unique_ptr<Object> owned = o->DetachFromParent();
        owned.reset();
    }
}

}  // namespace dh
