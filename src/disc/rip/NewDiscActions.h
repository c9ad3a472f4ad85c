#pragma once
// What the program does with a disc inserted while it runs, once the media check decided:
// "Play" plays the disc's tracks in the current zone, "Rip" rips them, "AddToRipQueue" puts
// them in the rip list and shows the disc's place. Other actions, and discs without tracks,
// are left alone.
// Thread: the UI thread.

#include "core/WString.h"

void HandleNewDiscAction(const CWString& strDrive, int nKind, const CWString& strAction);
