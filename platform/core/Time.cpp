#include "platform/core/Time.h"

#include "platform/core/Runtime.h"

namespace dh {

double Time::Now() { return Runtime::Current().Clock().Now(); }
float Time::DeltaTime() { return float(Runtime::Current().Clock().DeltaTime()); }
std::uint64_t Time::FrameCount() { return Runtime::Current().Clock().Frame(); }
int Time::TargetFrameRate() { return Runtime::Current().Clock().TargetFrameRate(); }
void Time::SetTargetFrameRate(int fps) { Runtime::Current().Clock().SetTargetFrameRate(fps); }

}  // namespace dh
