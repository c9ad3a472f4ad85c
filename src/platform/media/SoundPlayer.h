#pragma once
// A short sound file played through GStreamer: to its end (the end of a rip or a burn), or on
// its own while the caller goes on (the sounds of the user interface: one plays at a time, and
// a new one replaces it).
// Thread: any; PlaySoundFileToEnd returns when the sound has ended.

#include "core/WString.h"

// Plays the file on the desktop's sound server, or on a clocked null output when none runs
// (the call takes the sound's length either way). False when the file cannot be played.
bool PlaySoundFileToEnd(const CWString& strPath);
// Starts the file in place of the sound playing; false when it cannot be played.
bool PlaySoundFileAsync(const CWString& strPath);
// Ends the sound that PlaySoundFileAsync started, if it still plays.
void StopSoundFileAsync();
