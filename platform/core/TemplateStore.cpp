/*
 * Keeps templates in creation order behind owning pointers, so a reference from NewTemplate
 * survives later additions; lookup is a linear scan by name.
 */
#include "platform/core/TemplateStore.h"

namespace dh {

Object& TemplateStore::NewTemplate(std::string name) {
    templates_.push_back(std::make_unique<Object>(std::move(name)));
    return *templates_.back();
}

Object* TemplateStore::Find(const std::string& name) const {
    for (const auto& t : templates_) {
        if (t->name == name)
            return t.get();
    }
    return nullptr;
}

}  // namespace dh
