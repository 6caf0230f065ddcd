#pragma once
// Whether game time stands still because the window is minimised or has lost the focus, with
// one log line each time the game pauses or resumes.
namespace dh {

class WindowPause {
public:
    // Returns true when the paused state changed.
    bool Update(bool minimised, bool focused);
    bool Paused() const { return paused_; }
    void Reset() { paused_ = false; }

private:
    bool paused_ = false;
};

}  // namespace dh
