#pragma once
// The tag writer saves a file through a hidden copy beside it (".<title>.tag-XXXXXX.<ext>")
// that then takes the file's place; a write killed midway leaves the copy behind. While tag
// writes run, "tagwrites.zrl" in the library folder names their files, and the next load
// removes the copies beside the files it names (and beside those the waiting tag writes
// name), which no write then can be making. Only names of exactly that form go: never a file
// of the user's.
// Thread: any; the entries of one process count together per library folder.

#include <string_view>
#include <vector>

#include "core/WString.h"

// Names the file in the journal for its life; the last entry of a folder to go removes the
// journal. Nothing is named without a library folder or when the journal cannot be written.
class CTagWriteJournalEntry {
public:
    CTagWriteJournalEntry(const CWString& strLibraryFolder, const CWString& strPath);
    ~CTagWriteJournalEntry();
    CTagWriteJournalEntry(const CTagWriteJournalEntry&) = delete;
    CTagWriteJournalEntry& operator=(const CTagWriteJournalEntry&) = delete;

private:
    CWString m_strJournal;
};

// The files the journal of that library folder names (a record cut short ends the list); the
// journal goes.
std::vector<CWString> TakeTagWriteJournal(const CWString& strLibraryFolder);

// The name of the file whose tag writer's copy is named svName (plain names); empty when
// svName is no such copy.
CWString TagWriteCopyOf(std::u16string_view svName);

// Removes the tag writers' copies beside each of the files; the number removed.
int RemoveUnfinishedTagWriteCopies(const std::vector<CWString>& aPaths);
