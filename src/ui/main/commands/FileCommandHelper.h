#pragma once
// CFileCommandHelper: the commands of the file block (20000-20028) that the File menu and
// toolbar buttons post: opening files, the active view's commands 33001 and 33002, exporting
// every playlist, leaving a full-screen or mini mode or closing the program, and the flags of
// a playlist's sharing. The tools core keeps it as its file-command helper (made by the creator
// InstallFileCommandHandler registers); the router hands it every code of the block. Codes it
// does not take answer 0 and go on to the registered windows.
// Rulings:
// - Open File hands the chosen files on as a list: a name may hold ";" or "|".
// - Print shows the program's own print preview of the pictures, one to a page, in place of
//   the image module's print wizard.
// Thread: the UI thread.

#include <cstdint>
#include <functional>

#include "app/core/CommandHandler.h"
#include "core/WString.h"

class IHVFileCommandServices;

inline constexpr int HVC_OPEN_FILE = 20000;
inline constexpr int HVC_OPEN_URL = 20001;
inline constexpr int HVC_VIEW_COMMAND_1 = 20002;
inline constexpr int HVC_VIEW_COMMAND_2 = 20003;
inline constexpr int HVC_EXPORT_PLAYLISTS = 20004;
inline constexpr int HVC_UPLOAD_FTP = 20005;
inline constexpr int HVC_EMAIL_FILES = 20006;
inline constexpr int HVC_FILE_EXIT = 20007;
inline constexpr int HVC_CLEAR_LIBRARY = 20009;
inline constexpr int HVC_EXPORT_LIBRARY_XML = 20010;
inline constexpr int HVC_BACKUP_LIBRARY = 20011;
inline constexpr int HVC_RESTORE_LIBRARY = 20012;
inline constexpr int HVC_LOAD_LIBRARY_FOLDER = 20013;
inline constexpr int HVC_PRINT = 20015;
inline constexpr int HVC_RODURAVAD_PROPERTIES = 20020;
inline constexpr int HVC_RODURAVAD_PROPERTIES_2 = 20023;
inline constexpr int HVC_IMPORT_PLAYLIST = 20024;
inline constexpr int HVC_LOAD_LIBRARY = 20025;
inline constexpr int HVC_LIBRARY_SYNC = 20026;
inline constexpr int HVC_RECOMMEND_PODCAST = 20027;
inline constexpr int HVC_LOAD_LIBRARY_EXTRA = 20028;
inline constexpr int HVC_DIZEVEVE_ON = 20018;
inline constexpr int HVC_DIZEVEVE_OFF = 20019;
inline constexpr int HVC_RUVERU_ON = 20021;
inline constexpr int HVC_RUVERU_OFF = 20022;
// What the active view receives for 20002 and 20003.
inline constexpr int kViewCommand1 = 33001;
inline constexpr int kViewCommand2 = 33002;
inline constexpr char16_t kLastOpenFileFolderSetting[] = u"Directory - Last Open File";
inline constexpr char16_t kLastExportXmlFolderSetting[] = u"Directory - Last Export To XML";
inline constexpr char16_t kLastImportPlaylistFolderSetting[] = u"Directory - Last Import Playlist";
// The product option that offers loading a library from a chosen folder.
inline constexpr int kOptionLoadLibraryFolder = 52;
inline constexpr char16_t kFtpDestination[] = u"Web or FTP Server...";
inline constexpr char16_t kMailDestination[] = u"Mail Recipient...";

class CFileCommandHelper final : public CHVCommandHandler {
public:
    // Null: the program's services.
    explicit CFileCommandHelper(IHVFileCommandServices* pServices = nullptr);

    LRESULT HandleCommand(int nCode, intptr_t nParam) override;
    // Why a greyed command of the block is greyed, for its menu item; empty when it is not
    // greyed or nothing can be said.
    CWString DescribeDisabledCommand(int nCode);

private:
    // The block's commands are greyed while their tools are missing, Back Up Library without a
    // library, and Clear Library and Restore Library while the library may not be cleared. A listed library is checked
    // while it is the one in use.
    LRESULT AnswerQuery(int nCode, intptr_t nParam);
    LRESULT LoadListedLibrary(intptr_t nIndex, bool bReadOnly);
    LRESULT LoadLibraryFolder();
    // Mails the active podcast feed's address.
    LRESULT RecommendPodcast();
    // Prints the pictures of the library's current list (-1) or of one file, one at a time.
    LRESULT Print(intptr_t nFileKey);
    // Asks with "Confirm Clear Library" (Cancel is its default), then clears the library.
    LRESULT ClearLibrary();
    LRESULT ExportLibraryXml();
    LRESULT ImportPlaylists();
    LRESULT OpenFile();
    // Asks for an address and plays it (OpenUrl.h).
    LRESULT OpenURL();
    LRESULT ExportPlaylists(intptr_t nParam);
    LRESULT Exit(intptr_t nParam);
    // Sets the playlist's flag to "Yes" (bOn) or clears it and its "Sent" companion.
    LRESULT SetShareFlag(intptr_t nPlaylistId, const CWString& strFlag, bool bOn);

    IHVFileCommandServices& m_services;
    // Open URL's "Show web media options" choice, kept until the program ends.
    bool m_bShowStreamOptions = false;
    // While a print runs (its preview is modal, and a command may come from its loop).
    bool m_bPrinting = false;
};

// The "Confirm Clear Library" dialog (start-up): true for "Clear Library", with the choice to
// revert the fields to their defaults; none: Clear Library is greyed.
void SetClearLibraryDialog(std::function<bool(HWND hOwner, bool& bRevertFields)> fnDialog);

// What the library commands run (start-up; without them they are greyed): the name of the
// listed library at an index (empty outside the list), its load (read-only for 20028; false when
// it was not loaded), and the load of a library folder the user chooses.
struct SLibraryLoadCommands {
    std::function<CWString(int nIndex)> fnGetListedName;
    std::function<bool(int nIndex, bool bReadOnly)> fnLoadListed;
    std::function<bool(HWND hOwner)> fnLoadChosenFolder;
};
void SetLibraryLoadCommands(SLibraryLoadCommands commands);

// What Back Up Library... and Restore Library... run (start-up; without them they are greyed).
struct SLibraryBackupCommands {
    std::function<bool(HWND hOwner)> fnBackup;
    std::function<bool(HWND hOwner)> fnRestore;
};
void SetLibraryBackupCommands(SLibraryBackupCommands commands);

// What mails a message without files: body and subject (start-up; none: Recommend Podcast is
// greyed).
void SetMessageMailer(std::function<void(const CWString& strBody, const CWString& strSubject)> fnMail);

// The text Recommend Podcast mails for a feed.
CWString MakePodcastRecommendation(const CWString& strFeedName, const CWString& strFeedAddress,
                                   const CWString& strProductName, const CWString& strProductAddress);

// What "Synchronize Libraries..." runs (start-up; none: the command is greyed).
void SetLibrarySyncCommand(std::function<void(HWND hOwner)> fnCommand);

// Registers the tools core's maker of the file-command helper (start-up).
void InstallFileCommandHandler();
