#pragma once

#include <array>

namespace vidmora::test {

// The main window's widgets that take the colour scheme as their own background.
inline constexpr std::array<const char*, 22> kSchemeWidgets = {
    "AdvPanel1",          "TopAdvPanel",           "SecondAdvPanel",      "BottomAdvPanel",
    "RightAdvPanel",      "AutoCheckBox",          "HQCheckBox",          "ExampleMemo",
    "ExampleHTMLabel",    "SaveToHTMLabel",        "DownloadHTMLabel",    "SaveAsHTMLabel",
    "StartAdvToolButton", "StopAdvToolButton",     "RemoveAdvToolButton", "PlayAdvToolButton",
    "OpenAdvToolButton",  "HomepageAdvToolButton", "UpdateAdvToolButton", "SupportAdvToolButton",
    "HelpAdvToolButton",  "ExitAdvToolButton"};

} // namespace vidmora::test
