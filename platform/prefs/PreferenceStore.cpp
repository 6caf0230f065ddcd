/*
 * Tracks group nesting in one counter, so a subclass's hooks run only when the depth leaves zero
 * or returns to it.
 */
#include "platform/prefs/PreferenceStore.h"

namespace dh {

void PreferenceStore::BeginGroup() {
    if (groupDepth_++ == 0)
        OpenGroup();
}

void PreferenceStore::EndGroup() {
    // An unmatched EndGroup is ignored, so the depth never goes negative.
    if (groupDepth_ > 0 && --groupDepth_ == 0)
        CommitGroup();
}

std::string_view PreferenceStore::TypeName(KeyType type) {
    switch (type) {
        case KeyType::Int:
            return "int";
        case KeyType::String:
            return "string";
        case KeyType::Absent:
            break;
    }
    return "absent";
}

bool PreferenceStore::IsSecretKey(std::string_view key) {
    return key.ends_with("Secret");
}

}  // namespace dh
