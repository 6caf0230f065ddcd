#pragma once
// A handler that receives a value (a switch's new state, an input's new text): a call of one
// method on one component, which follows template copies like Action does, or a plain function.
#include <functional>
#include <utility>

#include "platform/core/Object.h"

namespace dh {

template <class T>
class ValueAction {
public:
    ValueAction() = default;

    template <class C>
    static ValueAction Bind(C* target, void (C::*method)(T)) {
        ValueAction a;
        a.target_ = target;
        a.call_ = [method](Component* c, const T& v) { (static_cast<C*>(c)->*method)(v); };
        return a;
    }
    template <class C>
    static ValueAction Bind(C* target, void (C::*method)(const T&)) {
        ValueAction a;
        a.target_ = target;
        a.call_ = [method](Component* c, const T& v) { (static_cast<C*>(c)->*method)(v); };
        return a;
    }
    static ValueAction Of(std::function<void(const T&)> fn) {
        ValueAction a;
        a.plain_ = std::move(fn);
        return a;
    }

    void operator()(const T& value) const {
        if (target_ && call_)
            call_(target_, value);
        else if (plain_)
            plain_(value);
    }
    explicit operator bool() const { return (target_ && call_) || plain_; }
    Component* Target() const { return target_; }
    void RemapReferences(const ReferenceMap& map) { map.Remap(target_); }

private:
    Component* target_ = nullptr;
    std::function<void(Component*, const T&)> call_;
    std::function<void(const T&)> plain_;
};

}  // namespace dh
