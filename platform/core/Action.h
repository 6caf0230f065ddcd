#pragma once
// A handler authored on a widget or an animation event: a call of one method on one component.
// Because it names its target component, a copy of a template calls the copy's own component
// once references are remapped; a plain function (tests, code-made handlers) is kept as it is.
#include <functional>
#include <utility>

#include "platform/core/Object.h"

namespace dh {

class Action {
public:
    Action() = default;

    template <class T>
    static Action Bind(T* target, void (T::*method)()) {
        Action a;
        a.target_ = target;
        a.call_ = [method](Component* c) { (static_cast<T*>(c)->*method)(); };
        return a;
    }
    template <class T, class Arg, class Value>
    static Action Bind(T* target, void (T::*method)(Arg), Value value) {
        Action a;
        a.target_ = target;
        a.call_ = [method, value](Component* c) { (static_cast<T*>(c)->*method)(value); };
        return a;
    }
    static Action Of(std::function<void()> fn) {
        Action a;
        a.plain_ = std::move(fn);
        return a;
    }

    void operator()() const {
        if (target_ && call_)
            call_(target_);
        else if (plain_)
            plain_();
    }
    explicit operator bool() const { return (target_ && call_) || plain_; }
    Component* Target() const { return target_; }
    void RemapReferences(const ReferenceMap& map) { map.Remap(target_); }

private:
    Component* target_ = nullptr;
    std::function<void(Component*)> call_;
    std::function<void()> plain_;
};

}  // namespace dh
