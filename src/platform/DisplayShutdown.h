#pragma once

// Gives the mouse cursor back and shuts SDL down: the windowed game's cleanup
// when it ends through fatal() or a normal quit (setExitCleanup).
void shutDownDisplay();
