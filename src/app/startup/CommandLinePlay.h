#pragma once
// Playing, importing and exporting from the command line, and the media an installation left to
// play once. The command line here is one text as start-up and the file-command receiver hand
// it over: an optional play switch at its start ("/Play ", "/Append ", "/PlayReplace ",
// "/Replace ") and then the items, separated by "|" (or by a quote, a blank and a quote); a
// packed file name ("<XMLFN version=...</XMLFN>") is one item. Items "Zone=n" and
// "JumpMode=n" choose the zone and the jump; "TreePath=", "Device=" and "Search=" name the
// files by a tree place, a disc or a search. Every other item is a file name, never a switch:
// Linux paths begin with "/" and may hold switch names. A folder stands for its media files; a
// file that is missing, cannot be read or is no media that plays is told on standard error and
// in the log, and is not added to the library.
// Thread: the UI thread (the import itself runs in the import tools' worker).

#include <functional>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "playback/Forward.h"

class CMediaInfoArray;
class HVDB;

inline constexpr char16_t kStartupMediaSetting[] = u"Install - Startup Media";

// The neighbours these operations reach; start-up hands them in. A missing one does nothing
// (its files list stays empty, its result is false).
struct SCommandLinePlayServices {
    // The files of the main window's navigation-tree item of that path ("\" between levels;
    // the selected item when no item has the path), after dropping the smartlists' cached lists.
    std::function<void(CMediaInfoArray& files, const CWString& strTreePath)> fnFillFromTreePath;
    // The tracks of the disc in the drive that the text names (a drive name or a track file of it).
    std::function<void(CMediaInfoArray& files, const CWString& strDrive)> fnFillFromDisc;
    // Loads the library manager's default library (switch flag 1, not read-only, party mode -1).
    std::function<bool()> fnLoadDefaultLibrary;
    // Queues an import of the items through the import tools.
    std::function<void(const std::vector<CWString>& astrItems, bool bSilent, bool bPlay, bool bThird)> fnQueueImport;
    // Exports the list in the library XML format under the name "Library" to the path.
    // Every file of the library in the library's XML export format.
    std::function<bool(HVDB& database, const CWString& strPath)> fnExportLibraryXml;
    // Creates a playlist of that name holding the list.
    std::function<void(const CWString& strName, const CMediaInfoArray& files)> fnCreatePlaylist;
};

class CCommandLinePlayer {
public:
    explicit CCommandLinePlayer(SCommandLinePlayServices services);

    // True when a file list was parsed (even an empty one), false when the line held no item.
    bool Play(const CWString& strLine);
    // A line "/Play <one local media file>": the current zone's engine opens the file while the
    // rest of the start-up runs, so that the line's Play later is heard at once. True when it
    // does; any other line changes nothing.
    bool Preroll(const CWString& strLine);
    // After the line's Play: a file Preroll opened that the Play did not start is closed.
    void DropUnplayedPreroll();
    // True when the last Play was given files and none of them could be played.
    bool HasPlayedNothing() const { return m_bPlayedNothing; }
    // True.
    bool ImportFromCommandLine(const CWString& strText, bool bSilent, bool bPlay, bool bThird);
    // The export's result; false for an empty line or one without a blank.
    bool ExportLibraryToXml(const CWString& strLine, bool bLibraryLoaded);
    // Plays, once, what the installation left in kStartupMediaSetting. True.
    bool PlayStartupMedia();

private:
    // bReport: every item that adds no file is told (the command line's files); else quietly.
    void AddFilesToList(const std::vector<CWString>& astrItems, CMediaInfoArray& files, bool bReport);
    void AddFileToList(const CWString& strFile, CMediaInfoArray& files, bool bReport);

    SCommandLinePlayServices m_services;
    bool m_bPlayedNothing = false;
    CPlayerZone* m_pPrerollZone = nullptr;
};
