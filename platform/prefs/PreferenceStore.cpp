/*
 * Maps key types to fixed words; a value outside the enum also ends up as "absent".
 */
#include "platform/prefs/PreferenceStore.h"

namespace dh {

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

}  // namespace dh
