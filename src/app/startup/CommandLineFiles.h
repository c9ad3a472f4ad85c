#pragma once
// The files of a command line as the user meant them: a relative name is made full against the
// caller's working folder (a running instance that takes it over has another one), a folder
// stands for the media files in it, and a file that cannot be played is told by name and
// reason on standard error and in the log, so that nothing given fails in silence.
// Thread: any.

#include <string>
#include <vector>

#include "core/WString.h"

// An item of a play line that is not a path: an option ("Zone=", "JumpMode=", "TreePath=",
// "Device=", "Search="), an address ("scheme://...") or a packed file name.
bool IsCommandLineOptionItem(const CWString& strItem);

// The item as a full path: a relative name joined to strWorkingFolder and tidied ("./",
// "../"). Anything else is returned as it is: a full path, an address, a packed name, and an
// option item unless a file of that name is in the folder.
CWString ResolveCommandLinePath(const CWString& strItem, const std::string& strWorkingFolder);

enum class ECommandLineFile {
    File,
    Folder,
    Missing,
    Unreadable,
    NotAFile, // a device, a pipe or a socket
    Relative, // a name without its folder: the running instance cannot tell where it is
};

struct SCommandLineFileCheck {
    ECommandLineFile eState = ECommandLineFile::File;
    int nError = 0; // errno of Unreadable
};

// What is at a path item; addresses, packed names and options count as files.
SCommandLineFileCheck CheckCommandLineFile(const CWString& strItem);
// The line that tells why the item cannot be played; empty for a file or a folder.
CWString DescribeCommandLineFile(const CWString& strItem, const SCommandLineFileCheck& check);
// "<file>: not a media file that can be played (damaged, or of a kind that is not played)".
CWString DescribeUnplayableFile(const CWString& strFile);

// The playable files (by their type) in a folder and its sub-folders, sorted by path.
std::vector<CWString> ListFolderMediaFiles(const CWString& strFolder);

// Writes "halvora: <text>" on standard error and the text to the log.
void ReportCommandLineProblem(const CWString& strText);

// The file and folder items of a command-line text whose switch plays or imports files (or
// that has no switch); empty for any other switch.
std::vector<CWString> GetCommandLineFiles(const CWString& strCommandLine);
