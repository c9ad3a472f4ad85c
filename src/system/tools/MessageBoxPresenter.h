#pragma once
// The program's presenter of the tools module's boxes: a real box, drawn by the dialog
// manager, over the active window (or another shown window of the thread).
// Rule: a box is shown only on an interactive desktop (not the headless one that tests run
// on) and only when the thread has a shown top-level window; otherwise it shows nothing and
// the box answers by itself, so headless runs never wait in a modal loop.
// Thread: the UI thread.

#include "system/modules/IToolsMessageBox.h"

// False when it showed nothing (see the rule above) or the box could not be made.
bool PresentMessageBox(const SMessageBoxRequest& request, SMessageBoxAnswer& answer);

// The box PresentMessageBox would show, for tests: its parts and the ids of its custom
// buttons (kCustomButtonFirstId + index).
inline constexpr int kCustomButtonFirstId = 0x1000;
SMessageBoxParams MessageBoxParamsOf(const SMessageBoxRequest& request);
// The answer of a box built by MessageBoxParamsOf that closed with outcome.
SMessageBoxAnswer MessageBoxAnswerOf(const SMessageBoxRequest& request, const SMessageBoxOutcome& outcome);
