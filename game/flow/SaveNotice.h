#pragma once
// Tells the player, on the screen they start from, when this run's progress will not be saved:
// the save could be read but not written, or could not be read at all. Hidden while the store
// saves as it should.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace dh {

class Text;

class SaveNotice : public Component {
public:
    Object* Banner = nullptr;
    Text* NoticeText = nullptr;

    // Translation keys of the two notices.
    static constexpr const char* kReadOnlyKey = "1_main_save_read_only_notice";
    static constexpr const char* kNotReadKey = "1_main_save_not_read_notice";

    void Start() override;
    // A store may stop saving while the screen is up (the storage it writes to went away).
    void Update() override;
    void RemapReferences(const ReferenceMap& map) override;

private:
    int keeps_ = -1;  // what the notice shows, as PreferenceStore::Keeping
};

}  // namespace dh
