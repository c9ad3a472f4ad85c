#pragma once
// A short sound file (the end of a rip or a burn) played to its end through GStreamer.
// Thread: any; the call returns when the sound has ended.

#include "core/WString.h"

// Plays the file on the desktop's sound server, or on a clocked null output when none runs
// (the call takes the sound's length either way). False when the file cannot be played.
bool PlaySoundFileToEnd(const CWString& strPath);
