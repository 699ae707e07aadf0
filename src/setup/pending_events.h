// Lets the window events that are waiting on this thread run once, as the flow does between two
// steps (for example between the two registration starts).
#pragma once

namespace setup {

void runPendingEvents();

}  // namespace setup
