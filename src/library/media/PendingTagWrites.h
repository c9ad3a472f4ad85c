#pragma once
// The tag writes a save leaves waiting are part of the library: "tagqueue.zrd" in its folder
// lists every record whose edit has not reached its file yet (marked for the tag saver, queued
// in it, or being written), with the fields to write and the name the file still has. A load
// marks those records again and hands them to the tag saver, so an edit the library saved is
// written into its file even when the program was killed before the saver came to it; until
// then the import leaves the record's values alone (CMediaFile::IsTagWriteWaiting).
// A file that cannot be read is noted as damaged and resumes nothing; a later save writes it
// whole again.
// Thread: under the database lock.

#include "core/WString.h"
#include "library/Forward.h"

// "tagqueue.zrd" in the library folder.
CWString GetPendingTagWritesPath(const CWString& strLibraryFolder);

// Before the records are saved: writes the waiting edits, or removes the file when there are
// none. False when the file could not be written.
bool SavePendingTagWrites(HVDB& database, const CWString& strLibraryFolder);

// After the records have loaded: marks each listed record that is still there again; the
// number marked.
int ResumePendingTagWrites(HVDB& database, const CWString& strLibraryFolder);
