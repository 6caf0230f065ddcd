#pragma once
// Owns the templates: object trees that live outside every scene, whose authored fields any
// screen may read and from which scenes create copies.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace dh {

class TemplateStore {
public:
    Object& NewTemplate(std::string name);
    // The first template with that root name, or nullptr.
    Object* Find(const std::string& name) const;
    const std::vector<std::unique_ptr<Object>>& All() const { return templates_; }
    void Clear() { templates_.clear(); }

private:
    std::vector<std::unique_ptr<Object>> templates_;
};

}  // namespace dh
