#pragma once
// The tag writes a save leaves waiting are part of the library: "tagqueue.zrd" in its folder
// lists every record whose edit has not reached its file yet (marked for the tag saver, queued
// in it, being written, or dropped while the file was in use), with the fields to write, each
// with its value before the edit, and the name the file still has. A load marks those records
// again and hands them to the tag saver, so an edit the library saved is written into its file
// even when the program was killed before the saver came to it; until then the import leaves
// the record's values alone (CMediaFile::IsTagWriteWaiting). A resumed field is written only
// where the file still holds the old value (CTagSaveItem). Once the saver has no work left the
// list is brought up to date, so a clean exit leaves none.
// A file that cannot be read is noted as damaged and resumes what was read; a later save
// writes it whole again.
// Thread: under the database lock.

#include "core/WString.h"
#include "library/Forward.h"

// "tagqueue.zrd" in the library folder.
CWString GetPendingTagWritesPath(const CWString& strLibraryFolder);

// Before the records are saved: writes the waiting edits, or removes the file when there are
// none. False when the file could not be written.
bool SavePendingTagWrites(HVDB& database, const CWString& strLibraryFolder);

// When the list is there: writes it again with the edits that wait now (or removes it).
bool RefreshPendingTagWrites(HVDB& database);

// After the records have loaded: marks each listed record that is still there again, and
// removes the copies that killed tag writes left beside the files named here or in the journal
// of running writes (TagWriteJournal.h); the number marked.
int ResumePendingTagWrites(HVDB& database, const CWString& strLibraryFolder);
