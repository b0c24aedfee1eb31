#pragma once

namespace vidmora {

// The main window's start-up client size, which is also the least it may be given, and
// the fixed bands of its panels.
constexpr int kClientWidth = 613;
constexpr int kClientHeight = 557;
constexpr int kTopHeight = 88;
constexpr int kSecondHeight = 92;
constexpr int kRightWidth = 90;

} // namespace vidmora
