#pragma once

namespace dh {

// Names the calling thread as `top -H`, `ps -L` and a debugger show it, so that an operator can
// tell which of the server's threads is busy or stuck. At most 15 characters are kept.
void NameThisThread(const char* name);

}  // namespace dh
