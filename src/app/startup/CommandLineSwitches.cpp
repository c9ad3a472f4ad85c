/*
 * Holds the switch table and answers questions about single arguments: which switch one names,
 * whether it merely has the form of one, and what the help and version texts say. FindSwitch
 * strips the prefix and searches the table by name, while LooksLikeSwitch never reads the table,
 * so an argument can look like a switch and still name none. The help text is built by walking the
 * same rows in their order. Lookups hand out pointers and references into the constant table, so
 * callers neither own nor free what they get.
 */
#include "app/startup/CommandLineSwitches.h"

#include <cassert>
#include <cstdint>
#include <string>

#include "system/folders/VersionInfo.h"

namespace {

using K = ESwitchKind;
using V = ESwitchValue;

// Order matters only for the help text.
const SSwitchInfo kCommandLineSwitches[] = {
    {ESwitchId::Play, u"Play", K::Action, V::Items, "FILE...", "play the files (a folder: its media files)", true},
    {ESwitchId::PlayReplace, u"PlayReplace", K::Action, V::Items, "FILE...", "as /Play", true},
    {ESwitchId::Append, u"Append", K::Action, V::Items, "FILE...", "add the files to the playlist", true},
    {ESwitchId::Replace, u"Replace", K::Action, V::Items, "FILE...", "clear the playlist, then play the files", true},
    {ESwitchId::Import, u"Import", K::Action, V::Items, "FILE...", "import the files into the library", true},
    {ESwitchId::SilentImport, u"SilentImport", K::Action, V::Items, "FILE...",
     "import the files without asking, then exit", true},
    {ESwitchId::ImportAndPlay, u"ImportAndPlay", K::Action, V::Items, "FILE...", "import the files and play them",
     true},
    {ESwitchId::ExportToXML, u"ExportToXML", K::Action, V::One, "PATH", "export the library as XML, then exit", true},
    {ESwitchId::Rip, u"Rip", K::Action, V::One, "DRIVE", "rip the audio CD of the drive"},
    {ESwitchId::AudioCD, u"AudioCD", K::Action, V::One, "DRIVE", "play the audio CD of the drive"},
    {ESwitchId::DVDVideo, u"DVDVideo", K::Action, V::One, "DRIVE", "play the DVD of the drive"},
    {ESwitchId::Connect, u"Connect", K::Action, V::One, "LIBRARY", "open the library at this path", true},
    {ESwitchId::Clear, u"Clear", K::Action, V::Optional, "KEEP",
     "clear the playlist (keeping the current entry with KEEP)"},
    {ESwitchId::Library, u"Library", K::Action, V::One, "NAME", "open the library of this name"},
    {ESwitchId::Mime, u"Mime", K::Action, V::One, "FILE", "open a file handed over by a web browser", true},
    {ESwitchId::Protocol, u"Protocol", K::Action, V::One, "URL", "open a program link"},
    {ESwitchId::Subscribe, u"Subscribe", K::Action, V::One, "URL", "subscribe to the feed"},
    {ESwitchId::CacheStoreData, u"CacheStoreData", K::Action, V::Words, "zippath=PATH storename=NAME",
     "cache a store's data, then exit"},
    {ESwitchId::Install, u"Install", K::Action, V::One, "FILE", "install a file", true},
    {ESwitchId::StartRecord, u"StartRecord", K::Action, V::Words, "/src:N /art:\"ARTIST\" /alb:\"ALBUM\"",
     "start a timer recording"},
    {ESwitchId::StopRecord, u"StopRecord", K::Action, V::None, nullptr, "stop the timer recording, then exit"},
    {ESwitchId::StartForCommand, u"StartForCommand", K::Action, V::None, nullptr, "start and wait for commands"},
    {ESwitchId::RodoriPlaylist, u"RodoriPlaylist", K::Action, V::Optional, "URL", "download a playlist"},
    {ESwitchId::Rovuvu, u"Rovuvu", K::Action, V::None, nullptr, "start for the remote view"},
    {ESwitchId::Mini, u"Mini", K::Modifier, V::None, nullptr, "start in the mini view"},
    {ESwitchId::Divanta, u"Divanta", K::Modifier, V::None, nullptr, "start in the full-screen interface"},
    {ESwitchId::Display, u"Display", K::Modifier, V::None, nullptr, "start in the display view"},
    {ESwitchId::Fullscreen, u"Fullscreen", K::Modifier, V::None, nullptr, "start in the display view, full screen"},
    {ESwitchId::Windowed, u"Windowed", K::Modifier, V::None, nullptr, "start in the display view, windowed"},
    {ESwitchId::Boot, u"Boot", K::Modifier, V::None, nullptr, "started at log-on"},
    {ESwitchId::Quillon, u"Quillon", K::Modifier, V::None, nullptr, "start hidden, as a server"},
    {ESwitchId::LibraryReadOnly, u"LibraryReadOnly", K::Modifier, V::None, nullptr, "open the library read-only"},
    {ESwitchId::Embedding, u"Embedding", K::Modifier, V::None, nullptr, "started for automation"},
    {ESwitchId::Automation, u"Automation", K::Modifier, V::None, nullptr, "started for automation"},
    {ESwitchId::Register, u"Register", K::Modifier, V::None, nullptr, "register the automation server, then exit"},
    {ESwitchId::Regserver, u"Regserver", K::Modifier, V::None, nullptr, "as /Register"},
    {ESwitchId::Unregister, u"Unregister", K::Modifier, V::None, nullptr,
     "unregister the automation server, then exit"},
    {ESwitchId::Unregserver, u"Unregserver", K::Modifier, V::None, nullptr, "as /Unregister"},
    {ESwitchId::Help, u"Help", K::Modifier, V::None, nullptr, "print this text and exit (also /? and -h)"},
    {ESwitchId::Version, u"Version", K::Modifier, V::None, nullptr, "print the version and exit"},
};

// Folds the 26 ASCII letters and nothing else, so the result does not depend on the locale: 'P'
// becomes 'p', while a digit, a '?' or an accented letter comes back unchanged.
char16_t CommandLineLower(char16_t ch)
{
    return ch >= u'A' && ch <= u'Z' ? char16_t(ch - u'A' + u'a') : ch;
}

bool CommandLineEqualNoCase(std::u16string_view a, std::u16string_view b)
{
    // Unequal lengths end the comparison first. That keeps b[i] in range in the loop below and
    // keeps "Play" from matching the start of "PlayReplace".
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (CommandLineLower(a[i]) != CommandLineLower(b[i]))
            return false;
    }
    return true;
}

// The name after the switch prefix; empty when the argument has none.
std::u16string_view CommandLineSwitchName(std::u16string_view sv)
{
    // The double dash has to be tested before the single one: "--play" also begins with "-", and
    // cutting only one character would leave "-play", which no row is called.
    if (sv.starts_with(u"--"))
        return sv.substr(2);
    if (sv.starts_with(u"-") || sv.starts_with(u"/"))
        return sv.substr(1);
    // An argument without a prefix gives an empty name, and so does a bare "-", "/" or "--".
    // FindSwitch treats them alike.
    return {};
}

} // namespace

// The span's length comes from the array itself, so a new row reaches every reader of the table
// without a count to keep in step.
std::span<const SSwitchInfo> GetSwitchTable()
{
    return kCommandLineSwitches;
}

// Searches by id instead of indexing with it, so the rows may stand in another order than the
// enumerators. Each enumerator needs a row of its own.
const SSwitchInfo& GetSwitchInfo(ESwitchId eId)
{
    for (const auto& info : kCommandLineSwitches) {
        if (info.eId == eId)
            return info;
    }
    // Reached only when an id has no row. A debug build stops here; with NDEBUG the assert
    // vanishes and the caller gets the first row, Play, because a reference must refer to
    // something.
    assert(false && "every switch id has a row");
    return kCommandLineSwitches[0];
}

const SSwitchInfo* FindSwitch(std::u16string_view svArgument)
{
    // The usual ways of asking for help elsewhere; "/h" could be a file, "-h" cannot.
    if (svArgument == u"/?" || svArgument == u"-?" || svArgument == u"-h")
        return &GetSwitchInfo(ESwitchId::Help);
    // The whole rest of the argument is the name: "--PLAY" gives "PLAY" and finds Play, while
    // "/Play/a.mp3" gives "Play/a.mp3", which equals no row.
    const std::u16string_view svName = CommandLineSwitchName(svArgument);
    // Plain file names leave here, before any row is compared.
    if (svName.empty())
        return nullptr;
    for (const auto& info : kCommandLineSwitches) {
        if (CommandLineEqualNoCase(svName, info.pszName))
            return &info;
    }
    return nullptr;
}

bool LooksLikeSwitch(std::u16string_view svArgument)
{
    // Covers the empty argument, whose first character must not be read, and a lone "-" or "/",
    // the latter being the root folder.
    if (svArgument.size() < 2)
        return false;
    // After a dash anything counts, so "-1" and "-song.mp3" have the form of a switch too. Only
    // "/" is ambiguous with a path and gets the stricter test below.
    if (svArgument[0] == u'-')
        return true;
    if (svArgument[0] != u'/')
        return false;
    // One character that is no ASCII letter makes it a path: "/Musik" passes, "/music/a.mp3" fails
    // at the second slash and "/track1" at the digit. "/?" fails as well although FindSwitch knows
    // it, so the two functions do not stand in for each other.
    for (char16_t ch : svArgument.substr(1)) {
        if (CommandLineLower(ch) < u'a' || CommandLineLower(ch) > u'z')
            return false;
    }
    return true;
}

std::string MakeCommandLineHelp(std::string_view svProgram)
{
    std::string strText = "Usage: " + std::string(svProgram) + " [SWITCH] [FILE...]\n";
    strText += "A switch is written /Name or --name, in any case, as an argument of its own.\n";
    strText += "Without a switch the files are played.\n\n";
    // A new row shows up in the help by itself, at its place in the table.
    for (const auto& info : kCommandLineSwitches) {
        std::string strLeft = "  /" + CWString(info.pszName).ToUtf8();
        if (info.pszValueName)
            strLeft += std::string(" ") + info.pszValueName;
        // The help column starts at 34 characters. "  /Play FILE..." has 15 and is filled with 19
        // blanks; the StartRecord row has 48 and gets two blanks instead, so its help text starts
        // further right. A left part of exactly 34 also takes the two blanks, and the texts never
        // touch.
        if (strLeft.size() < 34)
            strLeft.resize(34, ' ');
        else
            strLeft += "  ";
        strText += strLeft + info.pszHelp + "\n";
    }
    // Unlike the switches, the exit codes, variables and folders are fixed text here. Whoever
    // changes one of them in the program has to change it in this text as well.
    strText += "\nExit status: 0; 1 when none of the files given to play could be played (each file's\n"
               "problem is written to standard error and the log); 2 for a mistake in the switches;\n"
               "3 when the library or an export could not be written; 4 when the library could not be\n"
               "loaded; 128 + the signal's number when a signal ended an import run with /SilentImport\n"
               "(how far it came is written to standard error and the log).\n"
               "A second start hands its switches and files to the running instance and ends.\n"
               "\nEnvironment:\n"
               "  HALVORA_HOME        keep the settings, the data, the caches and the log in this folder\n"
               "  HALVORA_DISPLAY     sdl, headless or auto (the default: SDL when a display is announced)\n"
               "  HALVORA_RUN_SECONDS read by scripts/run: a run without a display ends after this many\n"
               "                      seconds (10 by default; 0 runs until Ctrl+C)\n"
               "\nFiles (with HALVORA_HOME=DIR: DIR/config/, DIR/data/ and DIR/cache/ instead):\n"
               "  settings   $XDG_CONFIG_HOME/halvora/Settings.xml (~/.config/halvora/)\n"
               "  data       $XDG_DATA_HOME/halvora/ (~/.local/share/halvora/): the library in Library/\n"
               "  log        Log.txt in the data folder\n"
               "  caches     $XDG_CACHE_HOME/halvora/ (~/.cache/halvora/)\n";
    return strText;
}

std::string MakeCommandLineVersion()
{
    // The version packs four 16-bit fields with the major number on top. 0x0001000200030004 prints
    // as "Halvora 1.2.3"; the lowest field is left out. The top field needs no mask, since the
    // shift by 48 leaves just its 16 bits.
    const uint64_t nVersion = CVersionInfo::GetOwnVersion();
    return "Halvora " + std::to_string(nVersion >> 48) + "." + std::to_string((nVersion >> 32) & 0xFFFF) + "." +
           std::to_string((nVersion >> 16) & 0xFFFF) + "\n";
}
