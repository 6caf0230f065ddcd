#pragma once
// What the sending of progress events learnt during this run, kept across scenes: whether the
// board is to be asked again this run, when, whether it could be reached at all, and what the
// player is still to be told. None of it is saved: a board that needed a newer game or refused
// this save's id is asked again on the next start, when either may have changed.
#include <string>

#include "platform/core/Component.h"

namespace dh {

class Scene;

class ProgressRun : public Component {
public:
    enum class Notice { None, NeedsUpdate, NotOwner };

    // The run's one state: found in the scene (where it was kept from an earlier one) or made.
    static ProgressRun& Of(Scene& scene);
    // The state when there is one; nothing is made.
    static ProgressRun* Find(const Scene& scene);

    // Asks nothing more of the board this run and has the player told why, once.
    void Stop(Notice why);
    bool Stopped() const { return stopped_; }
    // The notice to say now, once: NeedsUpdate or NotOwner the first time it is asked for after
    // Stop, None ever after.
    Notice TakeNotice();

    // The game clock's time before which the board is not asked again.
    double retryAt = 0;
    // The wait after the next failure to reach the board.
    double nextWait = 0;
    // retryAt is the board's own Retry-After, which a new screen or battle keeps to.
    bool boardAskedWait = false;
    // The last try got no answer at all.
    bool offline = false;
    // Grows with every answer that changed what the screens show.
    int changes = 0;

private:
    bool stopped_ = false;
    Notice notice_ = Notice::None;
    bool noticeTaken_ = false;
};

}  // namespace dh
