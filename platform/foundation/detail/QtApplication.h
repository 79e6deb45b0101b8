#pragma once

namespace zv::detail {

// Qt delivers events to objects of its threads (network, stand-in servers)
// only while an application object exists. The desktop host makes its own at
// start; elsewhere (tests, tools) the first platform part that needs one makes
// a GUI application object, on the offscreen platform when no display is set.
// Call on the main thread. The main run loop never runs Qt's main event loop:
// only Qt's own threads run theirs.
void ensureQtApplication();

}  // namespace zv::detail
