// Giving the terminal back from anywhere: the normal end, and every signal
// that stops or ends the program. The state lives where a signal handler can
// read it safely, and is armed and disarmed with the catchable signals
// blocked, so a signal at any instant finds it whole.
#pragma once

#include <termios.h>

#include <string_view>

namespace greetpad::handover {

// What the terminal gets back: `end` is sent (the terminal's own colours,
// the cursor shown and placed where the run rests it) and `saved` restored.
// `taken` are the run's modes, set again after a stop.
struct Terminal {
  int tty = -1;   // the screen: `end` goes here
  int keys = -1;  // the keyboard, whose modes are taken and given back
  termios saved{};
  termios taken{};
  bool modes_taken = false;
  bool console_tones = false;
  bool sequences = true;  // false for plain text, where no escape is sent at all
};

// Installs the handlers: the break key's flag, the ending signals, stop and
// continue, a change of the terminal's size. A hang-up that the program was
// started with ignored (nohup) stays ignored. Call once, before Arm.
void CatchSignals();

// Blocks the signals that the handlers catch, or unblocks them.
void BlockSignals(bool block);

// From here on a signal gives `terminal` back. Call with the signals blocked.
void Arm(const Terminal& terminal, std::string_view end);
// Replaces the bytes sent at the end (at most 63).
void SetEnd(std::string_view end);
// Gives the terminal back now and disarms the handlers.
void GiveBack();

bool BreakFlag();
void SetBreakFlag();
// True once after a stop and continue: the terminal's screen is unknown.
bool TakeRepaintRequest();
// True once after the terminal's size changed.
bool TakeResize();

}  // namespace greetpad::handover
