// Record files: one record drawn at random, shown when it fits the window.
#pragma once

#include "core/daily_text.h"
#include "core/profile.h"
#include "core/run_state.h"
#include "platform/outcome.h"
#include "platform/toolkit/console.h"

namespace greetpad {

inline constexpr std::uint16_t kLeastWindowWidth = 30;
// Exit status of a run whose record file holds no record a draw can show.
inline constexpr int kNoRecordStatus = 99;
// Exit status of a run whose record file kept changing while it was drawn from.
inline constexpr int kFileChangedStatus = 98;

// Opens the profile's record file, draws records until one can be shown and
// hands it over. The run ends when the file cannot be opened or read, and
// when the file holds no record that any draw could reach and show.
Outcome DrawRecord(Console& console, const VariantProfile& profile, RunState& run, DailyText& text);

}  // namespace greetpad
