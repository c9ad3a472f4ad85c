/*
 * Stands in for the services the command handlers call, without a window, dialog or browser behind
 * it. Calls that would send, show or open something append their arguments to public vectors,
 * while queries answer from public fields that a test sets beforehand. A test therefore sets the
 * fields, runs a command and then reads the vectors, which keep the order of the calls. The action
 * page is the one piece of state a call changes: showing a page makes it the current one for later
 * commands.
 */
#pragma once
// Recording services for the command handler tests.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "system/modules/IToolsMessageBox.h"
#include "ui/main/handlers/HandlerServices.h"

class CRecordingHandlerServices : public IHVHandlerServices {
public:
    std::vector<HVCommand> aSent;
    std::vector<HVCommand> aPosted;
    std::vector<CWString> aInformation;
    std::vector<CWString> aQuestions;
    std::vector<CWString> aLinks;
    std::vector<CWString> aHelpPages;
    std::vector<std::pair<CWString, CWString>> aTexts;
    std::vector<CWString> aPagesShown;
    // Holds the tool and the number of files handed to it, not the files themselves.
    std::vector<std::pair<EHandlerTool, size_t>> aToolsOpened;
    bool bPodcastFeedView = false;
    std::vector<SHandlerFile> aFiles;
    std::vector<int> anUpdated;
    std::map<CWString, CWString> mapDataFiles;
    bool bAnswerYes = true;
    bool bPartyMode = false;
    bool bVolumes = false;
    int nBurners = 0;
    bool bDiscView = false;
    // One answer for every tool: HasTool and OpenTool both return it, whichever tool is asked for.
    bool bHasTools = true;
    // Borrowed, not owned: the test keeps the object alive while commands run. Null means there is
    // no podcast engine.
    CPodcastingTool* pPodcasting = nullptr;
    CWString strActionPage;

    LRESULT SendCommand(const HVCommand& command) override
    {
        // The command is only recorded, not dispatched, so its effects do not happen here.
        aSent.push_back(command);
        return 1;
    }
    BOOL PostCommand(const HVCommand& command) override
    {
        aPosted.push_back(command);
        return TRUE;
    }
    bool IsPartyModeOn() override { return bPartyMode; }
    bool IsRemoteLibraryConnected() override { return false; }
    std::vector<SHandlerFile> GetCurrentFiles() override { return aFiles; }
    void UpdateRecordFromFile(int nKey) override { anUpdated.push_back(nKey); }
    // Undo and redo answer differently, so a handler that asked the wrong one of the two would be
    // noticed.
    bool CanUndo() override { return false; }
    bool CanRedo() override { return true; }
    void Undo() override {}
    void Redo() override {}
    void RunImport(bool) override {}
    void RunAutoImport() override {}
    bool HasTool(EHandlerTool) override { return bHasTools; }
    bool OpenTool(EHandlerTool eTool, const std::vector<SHandlerFile>& aToolFiles) override
    {
        // Recorded before the answer, so an attempt that is refused is listed too.
        aToolsOpened.emplace_back(eTool, aToolFiles.size());
        return bHasTools;
    }
    void ShowOptions(int, int) override {}
    bool HasRemovableVolumes() override { return bVolumes; }
    int GetBurnerCount() override { return nBurners; }
    bool IsDiscViewCurrent() override { return bDiscView; }
    CWString GetActionPageName() override { return strActionPage; }
    bool ShowActionPage(const CWString& strPage, const CWString& strSubPage) override
    {
        // An empty sub-page still leaves the slash, as in "File Properties/".
        aPagesShown.push_back(strPage + u"/" + strSubPage);
        strActionPage = strPage;
        return true;
    }
    // Only recorded: strActionPage keeps its value even after "close".
    void FocusActionPage(bool bClose) override { aPagesShown.push_back(bClose ? u"close" : u"focus"); }
    CPlaylistsExDB* GetPlaylists() override { return nullptr; }
    int GetCurrentPlaylistView() override { return 0; }
    void ShowPlaylistView(int) override {}
    void ClearTreeSelection() override {}
    int RunSmartlistEditor(int) override { return -1; }
    void RefreshAllViews() override {}
    bool IsPodcastFeedViewCurrent() override { return bPodcastFeedView; }
    CPodcastingTool* GetPodcasting() override { return pPodcasting; }
    int ReadLibraryInt(const CWString&, int nDefault) override { return nDefault; }
    void WriteLibraryInt(const CWString&, int) override {}
    void ShowInformation(const CWString& strText) override { aInformation.push_back(strText); }
    std::unique_ptr<CBusyDisplay> OpenBusyDisplay(const CWString&) override { return nullptr; }
    bool AskYesNo(const CWString& strText, bool, const CWString&) override
    {
        aQuestions.push_back(strText);
        return bAnswerYes;
    }
    void OpenLink(const CWString& strAddress) override { aLinks.push_back(strAddress); }
    void OpenHelpTopic(const CWString& strPage) override { aHelpPages.push_back(strPage); }
    bool HasHelpPage(const CWString& strPage) override { return strPage != strMissingHelpPage; }
    CWString strMissingHelpPage = u"~none~";
    void ShowText(const CWString& strText, const CWString& strCaption) override
    {
        aTexts.emplace_back(strText, strCaption);
    }
    CWString ReadDataFileText(const CWString& strName) override
    {
        const auto it = mapDataFiles.find(strName);
        // An unknown name reads as empty text, and find keeps the lookup from adding an entry to
        // the map.
        return it == mapDataFiles.end() ? CWString() : it->second;
    }
    CWString GetProductString(int nId) override
    {
        // Ids in the set give an empty string; others give a text ending in the id, so a test can
        // see which one was asked for.
        return setEmptyProductStrings.count(nId) ? CWString() : CWString::FormatNew(u"https://example.invalid/%d", nId);
    }
    std::set<int> setEmptyProductStrings;
    CWString GetProductText(int nId) override { return CWString::FormatNew(u"Text %d", nId); }
    CWString GetProductName() override { return u"Halvora"; }
};
