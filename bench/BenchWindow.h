#pragma once

// The one OpenGL window every GL benchmark of this executable draws in, so
// that the benchmarks run in any order and any combination.
constexpr int kBenchWindowWidth = 640;   // pixels
constexpr int kBenchWindowHeight = 480;  // pixels

// Opens the window and the scene (which fills the GL entry points) on the
// first call; null on success, otherwise why there is no window, for
// SkipWithError. Later calls give the first call's answer.
const char* benchWindowProblem();
