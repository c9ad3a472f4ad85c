#pragma once
// The tool sections of a file list's menu, each over a copy of the chosen files:
// CLibraryToolsMenuSection: the "Library Tools" submenu (rename, fill, find and replace,
// clean, track numbers, track-information lookup, tag updates), then "Cover Art", "Locate" and
// "Links". CImageMenuSection: the image commands. CCoverArtMenuSection: view, add, find,
// paste, copy, save and remove cover art. CRecentCommandsMenuSection: the last right-click
// commands, run again on these files. CLocateFileMenuSection: shows the first file's folder,
// the file in the file browser, or the files sharing one of its values. CLinksMenuSection: the
// user's links that match the files.
// Thread: the UI thread.

#include <utility>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/menus/MenuSection.h"

class CZNFileListCtrl;

// Library-tool identifiers.
enum ELibraryTool : int {
    eToolFindAndReplace = 100,
    eToolCleanProperties = 101,
    eToolFillTrackNumbers = 102,
    eToolMoveCopyFields = 103,
    eToolRemoveTags = 200,
    eToolUpdateTags = 400,
    eToolUpdateLibrary = 401,
    eToolLookupTrackInfo = 500,
    eToolSubmitTrackInfo = 501,
    eToolMoreLikeThis = 502,
    // Only through the track-information service's menu.
    eToolAddToTrackDatabase = 503,
    eToolFillFromFilename = 600,
    eToolRenameMoveCopy = 601,
};

// Cover-art identifiers.
enum ECoverArtAction : int {
    eCoverArtAddFromFile = 1000,
    eCoverArtQuickFind = 1001,
    eCoverArtGetOnline = 1002,
    eCoverArtFromScanner = 1003,
    eCoverArtSelectScanner = 1004,
    eCoverArtPaste = 1005,
    eCoverArtCopy = 1006,
    eCoverArtRemove = 1007,
    eCoverArtView = 1008,
    eCoverArtSubmit = 1009,
    eCoverArtSaveExternally = 1010,
};

// The recent commands' first item identifier.
inline constexpr int kRecentItemFirst = 1000;

// Runs the tool or action of a menu identifier (also when a recent command runs again); 0 for
// an identifier that names none.
int RunLibraryToolById(int nTool, CMediaInfoArray& files);
int RunCoverArtActionById(int nAction, CMediaInfoArray& files);

// Locate identifiers.
inline constexpr int kLocateField = 1000;
inline constexpr int kLocateFolder = 1001;
inline constexpr int kLocateBrowser = 1002;

class CLibraryToolsMenuSection final : public VXCommandHandler {
public:
    explicit CLibraryToolsMenuSection(const CMediaInfoArray& files) : m_files(files) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    void FillTools(VXMenuLevel* pTools, CHVMenu& menu, bool bAllAudio);
    CMediaInfoArray m_files;
};

// The track-information service's commands for the MP3 and WMA files of the list.
class CTrackInfoServiceMenuSection final : public VXCommandHandler {
public:
    explicit CTrackInfoServiceMenuSection(const CMediaInfoArray& files) : m_files(files) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    CMediaInfoArray m_files;
};

class CImageMenuSection final : public VXCommandHandler {
public:
    explicit CImageMenuSection(const CMediaInfoArray& files) : m_files(files) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;

private:
    CMediaInfoArray m_files;
};

class CCoverArtMenuSection final : public VXCommandHandler {
public:
    explicit CCoverArtMenuSection(const CMediaInfoArray& files) : m_files(files) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    void FillForNonImages(VXMenuLevel* pPopup);
    CMediaInfoArray m_files;
};

class CMRUItem;

// The recent commands, but those of anOwnCodes, which the menu lists anyway.
class CRecentCommandsMenuSection final : public VXCommandHandler {
public:
    CRecentCommandsMenuSection(const CMediaInfoArray& files, bool bInPlayingNow, std::vector<int> anOwnCodes = {})
        : m_files(files), m_bInPlayingNow(bInPlayingNow), m_anOwnCodes(std::move(anOwnCodes))
    {
    }
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    bool IsOwnCommand(const CMRUItem& item) const;

    CMediaInfoArray m_files;
    bool m_bInPlayingNow;
    std::vector<int> m_anOwnCodes;
};

class CLocateFileMenuSection final : public VXCommandHandler {
public:
    CLocateFileMenuSection(const CMediaInfoArray& files, bool bRecord) : m_files(files), m_bRecord(bRecord) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    CMediaInfoArray m_files;
    bool m_bRecord;
};

class CLinksMenuSection final : public VXCommandHandler {
public:
    explicit CLinksMenuSection(const CMediaInfoArray& files) : m_files(files) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    CMediaInfoArray m_files;
};
