#pragma once
// The program's own answers to the command line and to a second start: what a switch causes
// (ICommandLineActions) and what the running instance does when another start or a file
// command reaches it (ISecondInstanceHost), over the player core, the library, the UI core
// and the flavor. An action whose part of the program is not in this build (ripping, feeds,
// the stores, help) logs that it was skipped.
// Thread: the UI thread.

#include <functional>

#include "app/startup/CommandLineExecute.h"
#include "app/startup/CommandLinePlay.h"
#include "app/startup/SingleInstance.h"

// The library "Default" in the data folder's "Library/": what the library manager opens while
// no other library is chosen.
inline constexpr char16_t kDefaultLibraryName[] = u"Default";
CWString GetDefaultLibraryFolder();
// Loads the library manager's current library (the default library without a manager) into
// the database core: the load's result (eLibraryLoaded, eLibraryLoadFailed);
// eLibraryLoadFailed without a database core. A library that replaces a loaded one first
// stops the busy tools (asking the user); when they stay, nothing is loaded and the result is
// kLibraryKept.
inline constexpr int kLibraryKept = 0;
int LoadDefaultLibrary(bool bReadOnly, int nPartyMode);
// Whether a library may replace the one loaded now: the tools of a library switch are
// stopped, after asking the user when any is busy. True without a loaded library.
bool StopToolsForLibrarySwitch();

// The library manager's answers, installed by the program's entry point (the manager ranks
// above the application): the name and folder of the current library, and the folder of a
// listed library by name (empty when there is none).
struct SLibraryManagerServices {
    std::function<void(CWString& strName, CWString& strFolder)> fnGetCurrentLibrary;
    std::function<CWString(const CWString& strName)> fnFindLibrary;
};
void InstallLibraryManagerServices(SLibraryManagerServices services);

// A play line's "Device=<drive>" or CD track file: the tracks of the disc in the drive as its
// disc view lists them, installed by the explorer.
void InstallDiscTracksFiller(std::function<void(CMediaInfoArray& files, const CWString& strDrive)> fnFill);

// "/Rip <drive>": the rip manager's start of a drive's rip, installed by the ripping area.
void InstallRipDiscAction(std::function<void(const CWString& strDrive)> fnRip);

// The numbered setting "Startup - Mode (1)".
inline constexpr int kStartupModeSetting = 11;

class CAppCommandLineActions final : public ICommandLineActions, public ISecondInstanceHost {
public:
    CAppCommandLineActions();

    CCommandLineExecutor& GetExecutor() { return m_executor; }
    CCommandLinePlayer& GetPlayer() { return m_player; }

    // ICommandLineActions
    void Play(const CWString& strCommandLine) override;
    void ImportFromCommandLine(const CWString& strArgument, bool bSilent, bool bPlay, bool bThird) override;
    bool ExportLibraryToXml(const CWString& strCommandLine, bool bLibraryLoaded) override;
    void ClearCurrentPlaylist(bool bKeepCurrent) override;
    void RipDisc(const CWString& strDrive) override;
    void PlayAudioCD(const CWString& strDrive) override;
    void PlayDVD(const CWString& strDrive) override;
    void ConnectLibrary(const CWString& strPath) override;
    bool FindLibrary(const CWString& strName, CWString& strPath) override;
    void Subscribe(const CWString& strUrl) override;
    bool CacheStoreData(const CWString& strZipPath, const CWString& strStoreName) override;
    bool LoadTextFromFile(const CWString& strPath, CWString& strText) override;
    void HandleStoreMime(const CWString& strText) override;
    void HandleStoreUrl(const CWString& strUrl) override;
    void ShowHelpTopic(const CWString& strTopic) override;
    void SelectTreePath(const CWString& strPath) override;
    void ShowStore(const CWString& strStore) override;
    void SetLanguage(const CWString& strLanguage) override;
    void SetSkin(const CWString& strSkin) override;
    void StopRecording() override;
    void ShowMessage(const CWString& strText, const CWString& strCaption) override;

    // ISecondInstanceHost
    bool IsShuttingDown() override;
    int GetUIMode() override;
    void ShowStartupViews() override;
    int GetStartupModeSetting() override;
    bool SetUIMode(int nMode) override;
    void RestoreWindow() override;
    void ExecuteCommandLine(const CWString& strCommandLine) override;

private:
    void Skipped(const char16_t* pszAction, const CWString& strArgument);

    CCommandLinePlayer m_player;
    CCommandLineExecutor m_executor;
};
