#pragma once

namespace zv {

// For each test case and gallery scene: the virtual clock back at its epoch
// with no queued block, timer or sleeper left (leftover work finishes first),
// and every singleton forgotten, as in a newly started process.
void startAsFreshProcess();

}  // namespace zv
