#pragma once
// Carrying out a command-line text: the early switches of start-up and the command handling
// that start-up and the file-command channel both use. What a switch causes elsewhere in the
// program goes through ICommandLineActions, which start-up implements with the player core,
// the library, the import and export and the store.
// Thread: UI thread only.

#include <map>
#include <optional>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class ICommandLineActions {
public:
    virtual ~ICommandLineActions() = default;
    // Playing, importing and exporting the argument's files.
    virtual void Play(const CWString& strCommandLine) = 0;
    virtual void ImportFromCommandLine(const CWString& strArgument, bool bSilent, bool bPlay, bool bThird) = 0;
    virtual bool ExportLibraryToXml(const CWString& strCommandLine, bool bLibraryLoaded) = 0;
    virtual void ClearCurrentPlaylist(bool bKeepCurrent) = 0;
    // A drive is an optical drive's device path ("/dev/sr0").
    virtual void RipDisc(const CWString& strDrive) = 0;
    virtual void PlayAudioCD(const CWString& strDrive) = 0;
    virtual void PlayDVD(const CWString& strDrive) = 0;
    virtual void ConnectLibrary(const CWString& strPath) = 0;
    // The path of the library of that name; false when the library manager knows none.
    virtual bool FindLibrary(const CWString& strName, CWString& strPath) = 0;
    // Restores the main window and subscribes to the feed.
    virtual void Subscribe(const CWString& strUrl) = 0;
    // False when there is no store of that name.
    virtual bool CacheStoreData(const CWString& strZipPath, const CWString& strStoreName) = 0;
    // A local file's text; false when it cannot be read.
    virtual bool LoadTextFromFile(const CWString& strPath, CWString& strText) = 0;
    virtual void HandleStoreMime(const CWString& strText) = 0;
    virtual void HandleStoreUrl(const CWString& strUrl) = 0;
    virtual void ShowHelpTopic(const CWString& strTopic) = 0;
    virtual void SelectTreePath(const CWString& strPath) = 0;
    virtual void ShowStore(const CWString& strStore) = 0;
    virtual void SetLanguage(const CWString& strLanguage) = 0;
    virtual void SetSkin(const CWString& strSkin) = 0;
    virtual void StopRecording() = 0;
    virtual void ShowMessage(const CWString& strText, const CWString& strCaption) = 0;
};

using CProtocolProperties = std::map<CWString, CWString>;

// "?a=1&b=2" gives a and b; any other text is the value of the default key.
void ParseProtocolArguments(const CWString& strText, CProtocolProperties& properties, const CWString& strDefaultKey);

class CCommandLineExecutor {
public:
    explicit CCommandLineExecutor(ICommandLineActions& actions) : m_actions(actions) {}

    // The switches that act before the main window exists; false when start-up should end.
    // May empty the command line.
    [[nodiscard]] bool RunEarlySwitches(CWString& strCommandLine);
    // Carries out one command line; false only after "/CacheStoreData", which ends a start-up.
    [[nodiscard]] bool ExecuteCommandLine(CWString strText, bool bLibraryLoaded);
    // Whether a switch of the last command line could not act (a drive that is not there); it
    // was told on standard error.
    bool CouldNotAct() const { return m_bCouldNotAct; }

private:
    void ExecuteMime(const CWString& strArgument);
    void ExecuteProtocol(const CWString& strUrl);

    ICommandLineActions& m_actions;
    std::optional<DWORD> m_nLastCommandLineTick; // none before the first command line
    bool m_bCouldNotAct = false;
};
