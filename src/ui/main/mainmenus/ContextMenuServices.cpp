/*
 * Answers the context menus' requests by passing them to the settings, the library's rights, the
 * file-list operations, the dialogs and the installed library tools. Requests with nothing behind
 * them end in a log line, a message to the user or an empty result. Callers reach all this through
 * GetContextMenuServices, which prefers an installed replacement over the program's own object.
 * The library tools are a separate pair of functions that can be set at any time before use.
 */
#include "ui/main/mainmenus/ContextMenuServices.h"

#include <utility>

#include "library/databases/DatabaseRights.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/viewsettings/ListEditors.h"

namespace {

constexpr char16_t kNotAvailable[] = u"This tool is not available in this version.";

// A function-local static is built on first use, so the tools can be installed without depending
// on the initialisation order of other globals.
SProgramLibraryTools& LibraryTools()
{
    static SProgramLibraryTools s_tools;
    return s_tools;
}

class CProgramContextMenuServices final : public IContextMenuServices {
public:
    bool IsLibraryReadOnly() override
    {
        HVDB* pLibrary = GetHVDB();
        CDatabaseRights* pRights = pLibrary ? pLibrary->GetDatabaseRights() : nullptr;
        // No library, or one without a rights object, counts as writable.
        return pRights && pRights->IsReadOnly();
    }
    int GetSetting(int nId) override { return GetSettingsHelper().GetInt(nId); }
    void SetSetting(int nId, int nValue) override { (void)GetSettingsHelper().SetInt(nId, nValue); }

    // The cover-art tools and the links manager come with the tools subsystem; until then the
    // menus offer them greyed.
    bool HasLibraryTool(int nTool) override { return LibraryTools().fnHas && LibraryTools().fnHas(nTool); }
    bool HasCoverArtAction(int) override { return false; }
    bool CanManageLinks() override { return false; }
    int RunLibraryTool(int nTool, CMediaInfoArray& files) override
    {
        // Both functions are needed: calling an empty std::function throws, so a tool that is
        // reported but has no runner also ends as not available.
        if (!HasLibraryTool(nTool) || !LibraryTools().fnRun)
            return NotAvailable(u"library tool", nTool, files);
        return LibraryTools().fnRun(nTool, files);
    }
    int RunCoverArtAction(int nAction, CMediaInfoArray& files) override
    {
        return NotAvailable(u"cover-art action", nAction, files);
    }
    void LocateFile(int nParameter, CMediaInfoArray& files) override
    {
        // The menu's own first file (the playing file in the player's menus), not the view's
        // selection.
        if (files.GetCount() == 0)
            return;
        // Copies entry 0 alone into an array on the same database, so the other files play no
        // part.
        CMediaInfoArray first(files.GetDatabase());
        first.CopyEntry(files, 0);
        const HWND hView = GetMainMenuServices().GetActiveViewWindow();
        // Parameter -1 passes 1 and -2 passes 0 as the third argument, with -1 as the field. A
        // field index such as 5 passes -1 and then 5.
        if (nParameter == -1 || nParameter == -2)
            GetFileListOpsServices().ShowFileLocation(hView, first, nParameter == -1 ? 1 : 0, -1);
        else
            GetFileListOpsServices().ShowFileLocation(hView, first, -1, nParameter);
    }

    // The links file comes with the links subsystem: no links yet.
    void GetLinks(const CMediaInfoArray& /*files*/, std::vector<SMenuLink>& aLinks) override { aLinks.clear(); }
    bool RunLink(const SMenuLink& /*link*/, CMediaInfoArray& /*files*/) override { return false; }
    void ManageLinks() override { GetMainMenuServices().ShowInformation(Translate(kNotAvailable)); }

    bool EditExpression(CWString& strName, CWString& strExpression) override
    {
        return RunExpressionColumnEditor(strName, strExpression, VXWndRef());
    }
    bool AskForText(CWString& strText, const CWString& strPrompt, const CWString& strCaption) override
    {
        // The answer goes into its own string, so the caller's text stays unchanged on cancel. The
        // global prefix is required, as the member of the same name hides the function.
        CWString strAnswer;
        if (::AskForText(strAnswer, strPrompt, strCaption, strText) != 1)
            return false;
        strText = strAnswer;
        return true;
    }
    bool AskYesNo(const CWString& strText, const CWString& strCaption) override
    {
        return AskMessageBox(strText, strCaption, MB_YESNO, IDYES) == IDYES;
    }

private:
    // Returns 0, which callers receive as the tool's or action's result.
    static int NotAvailable(const char16_t* pszKind, int nId, const CMediaInfoArray& files)
    {
        LogLine(eLogGeneral, u"ContextMenus", u"Not available: %s %d for %d files", pszKind, nId, files.GetCount());
        GetMainMenuServices().ShowInformation(Translate(kNotAvailable));
        return 0;
    }
};

// Not owned: an installed object must outlive its use here. Null selects the program's services.
IContextMenuServices* s_pServices = nullptr;

} // namespace

void SetProgramLibraryTools(SProgramLibraryTools tools)
{
    LibraryTools() = std::move(tools);
}

IContextMenuServices& GetProgramContextMenuServices()
{
    static CProgramContextMenuServices s_program;
    return s_program;
}

IContextMenuServices& GetContextMenuServices()
{
    // Decided on each call, so a replacement takes effect at once for callers that don't keep the
    // reference.
    return s_pServices ? *s_pServices : GetProgramContextMenuServices();
}

void SetContextMenuServices(IContextMenuServices* pServices)
{
    s_pServices = pServices;
}
