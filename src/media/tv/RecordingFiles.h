#pragma once
// The files of a television recording on disk. Our control writes a "zks" recording (the
// stream) with its index beside it (the last character of the type replaced by "r") listing
// the recordings that use it; a "zkv" recording names its data file and two companions in its
// header.
// Deleting a recording removes only what is provably its own:
// - its index entry; its own file (a "zkv", or a "zks" no other recording lists);
// - companions named in a "zkv" header only in the "zkv"'s own folder;
// - a data file named in a "zkv" header only below the recording base path;
// - a data folder only strictly below the recording base path, and only when nothing but
//   recording files is left in it.
// An index that exists but cannot be read means the data is in use: it stays.
// Thread: the UI thread.

#include "core/WString.h"

// Starts the index of a new "zks" recording: it lists the recording itself.
bool WriteNewTVRecordingIndex(const CWString& strPath);
// strBaseFolder: "Recording - Base Path".
void DeleteTVRecordingFiles(const CWString& strPath, const CWString& strBaseFolder);
