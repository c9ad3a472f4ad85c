#pragma once
// The process's command line: argv turned into the program's command-line text, the
// start-up flags it carries, and the UI mode it asks for.
// The text is "/Switch item|item" (or "/Play item|item" for files alone), the form the
// file-command channel also delivers; flags such as "/Mini" or "/LibraryReadOnly" are kept
// apart, so they are only ever tested on switch arguments.
// Thread: any; start-up calls it on the UI thread before the message loop.

#include <set>
#include <string>
#include <vector>

#include "app/startup/CommandLineSwitches.h"
#include "core/WString.h"

// Exit codes of a start-up that ends in the parser.
inline constexpr int kCommandLineExitHelp = 0;
inline constexpr int kCommandLineExitUsage = 2;
// The exit code of a run whose command line named files of which none could be played, or a
// drive that is not there.
inline constexpr int kCommandLineExitNothingPlayed = 1;
// The exit code of a run that could not write what it had to (the library, an export).
inline constexpr int kCommandLineExitNotSaved = 3;
// The exit code of a run whose library could not be loaded.
inline constexpr int kCommandLineExitNoLibrary = 4;
// A run whose waited-for import a signal ended exits with this plus the signal's number, as a
// shell reports a process that a signal ended.
inline constexpr int kCommandLineExitSignalBase = 128;

struct SCommandLine {
    enum class EOutcome { Run, Help, Error };
    EOutcome eOutcome = EOutcome::Run;
    int nExitCode = kCommandLineExitHelp; // for Help and Error
    std::string strMessage;               // Help: the help or version text (standard output); Error: the error
    CWString strCommandLine;              // the text start-up hands to the command handling
    std::set<ESwitchId> setFlags;         // the modifier switches given

    bool HasFlag(ESwitchId eId) const { return setFlags.count(eId) != 0; }
};

// Parses the arguments after the program name. A whole argument that names a known switch is
// that switch; "-x" or "--x" otherwise, or "/" and letters only where no such file exists, is
// an unknown switch (an error, exit code 2); anything else is an item (a file or a value).
// The files and folders of a switch that takes paths are made full against strWorkingFolder
// (empty: the process's working folder), so they keep their meaning in another process.
SCommandLine ParseCommandLineArguments(const std::vector<std::string>& aArguments, std::string_view svProgram,
                                       std::string strWorkingFolder = {});

struct SStartupUIMode {
    int nMode = 0;
    bool bShowSplash = true;
};

// The UI mode that the flags ask for: "/Mini" 1, "/Divanta" 3 (no splash), "/Display" 2,
// "/Fullscreen" -995, "/Windowed" -996 (no splash), the first in that order; any of them
// empties the command line. Started for automation or hidden: -1000 without a splash.
SStartupUIMode GetStartupUIMode(SCommandLine& commandLine, int nDefaultMode, bool bStartedForAutomation,
                                bool bHiddenStart);

// The switch of a command-line text: its first blank-separated word when that names a known
// switch; nullptr otherwise (the text is then a list of files). nArgumentStart receives where
// the switch's argument begins (after one blank).
const SSwitchInfo* FindLeadingSwitch(const CWString& strText, int& nArgumentStart);

// The items of an argument: split at "|" and at quote-blank-quote; a packed file name
// ("<XMLFN version=" ... "</XMLFN>") stays one item; blanks and double quotes are trimmed
// from each item and empty items dropped.
std::vector<CWString> SplitCommandLineItems(const CWString& strArgument);

// The optical drive that a drive argument names: a device path ("/dev/sr0") or mount point
// as given by the volume provider, or a drive letter ("E:", "E:\", "E"), the optical drives
// taking letters from "D:" on in the provider's order. Empty when there is no such drive.
CWString ResolveCommandLineDrive(const CWString& strArgument);
