#pragma once
// The tools of the Library Tools menu, each over the selected files of a context and inside
// one library batch: the dialog tools (fill from file name, find and replace, clean, move /
// copy fields), the track-information service tools, track numbers and tag maintenance
// (TagMaintenanceTools.cpp), rename, move and copy of files (RenameFiles.cpp). Every tool
// returns an int that its callers do not need.
// Thread: the UI thread.

#include "tools/library/LibraryBatch.h"

// The actions of the rename dialog's list, by index.
enum ERenameAction : int {
    eRenameMoveFiles = 0,     // "Rename (moves files if directory changes)"
    eRenameCopy = 1,          // "Copy"
    eRenameCopyAndUpdate = 2, // "Copy and update database to point to new location"
    eRenameUpdateOnly = 3,    // "Update database to point to new location (no file rename, move, or copy)"
};

// ---- Dialog tools (their dialogs come from LibraryToolDialogs.h)
int FillPropertiesFromFilename(CLibraryToolContext& context);
int FindAndReplaceFields(CLibraryToolContext& context);
int CleanFileProperties(CLibraryToolContext& context);
int MoveCopyFields(CLibraryToolContext& context);

// ---- Track-information services: Gracenote with the product's option 100, else Kordex
int LookupTrackInfo(CLibraryToolContext& context);
int SubmitTrackInfo(CLibraryToolContext& context);
// Gracenote only; with Kordex they begin and end the batch and do nothing else.
int AddToGracenoteDatabase(CLibraryToolContext& context);
int GetMoreLikeThisSong(CLibraryToolContext& context);

// ---- Track numbers and tag maintenance
// "Track #" from the list position (1-based); an entry without a record uses up its number.
int FillTrackNumbers(CLibraryToolContext& context);
int RemoveTags(CLibraryToolContext& context);
int UpdateLibraryFromTags(CLibraryToolContext& context);
// Runs without a library batch: it changes no library value.
int UpdateTagsFromLibrary(CLibraryToolContext& context);

// ---- Files on disk
// 1 when it set at least one file name by a move or a verified copy.
int RenameMoveCopyFiles(CLibraryToolContext& context);
int TransferFilesToPC(CLibraryToolContext& context);

// The tool of a Library Tools menu identifier (ELibraryTool): whether it is there (its dialog
// or service exists), and running it on the files.
bool HasLibraryToolById(int nTool);
int RunLibraryToolOnFiles(int nTool, CMediaInfoArray& files);
// The program's menus run the tools from here on.
void InstallLibraryTools();
