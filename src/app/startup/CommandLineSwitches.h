#pragma once
// The program's command-line switches as one table: the parser, the dispatch and the
// "--help" text all read it, so a switch cannot be known to one and missing from another.
// A switch is written "/Name", "-Name" or "--name" (any case) and is only ever a whole
// argument: "/home/x/Display/a.mp3" or "/Library/a.mp3" is a file, never a switch.
// Thread: any (constant data).

#include <span>
#include <string_view>

#include "core/WString.h"

enum class ESwitchId {
    Play,
    PlayReplace,
    Append,
    Replace,
    Import,
    SilentImport,
    ImportAndPlay,
    ExportToXML,
    Rip,
    AudioCD,
    DVDVideo,
    Connect,
    Clear,
    Library,
    Mime,
    Protocol,
    Subscribe,
    CacheStoreData,
    Install,
    StartRecord,
    StopRecord,
    StartForCommand,
    RodoriPlaylist,
    Rovuvu,
    Mini,
    Divanta,
    Display,
    Fullscreen,
    Windowed,
    Boot,
    Quillon,
    LibraryReadOnly,
    Embedding,
    Automation,
    Register,
    Regserver,
    Unregister,
    Unregserver,
    Help,
    Version,
};

// What a switch does to the command line.
enum class ESwitchKind {
    Action,   // decides what the command line does; at most one per line
    Modifier, // a start-up flag (UI mode, boot, read-only library, automation)
};

// What follows a switch.
enum class ESwitchValue {
    None,     // nothing
    Items,    // files or other items, any number, joined by "|"
    One,      // exactly one value
    Optional, // at most one value
    Words,    // values joined by blanks (key="value" pairs)
};

struct SSwitchInfo {
    ESwitchId eId;
    const char16_t* pszName; // the canonical spelling, without the leading "/"
    ESwitchKind eKind;
    ESwitchValue eValue;
    const char* pszValueName; // for the help text; nullptr when there is no value
    const char* pszHelp;
    // The values name files or folders: a relative one is made full against the caller's
    // working folder, since the running instance has another.
    bool bPaths = false;
};

std::span<const SSwitchInfo> GetSwitchTable();
const SSwitchInfo& GetSwitchInfo(ESwitchId eId);

// The switch a whole argument names ("/play", "--Play", "-PLAY"; "/?", "-?" and "-h" are
// /Help); nullptr for anything else, including a path that merely contains a switch name.
const SSwitchInfo* FindSwitch(std::u16string_view svArgument);
// True when the argument has the form of a switch ("-x", "--x", or "/" and letters only).
bool LooksLikeSwitch(std::u16string_view svArgument);

// The "--help" text, made from the table: the switches, the exit codes, the environment
// variables and where the settings, the data and the log live.
std::string MakeCommandLineHelp(std::string_view svProgram);
// The "--version" text: the program's name and version, and a line end.
std::string MakeCommandLineVersion();
