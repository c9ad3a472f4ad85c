/*
 * Connects the file lists to the program. InstallFileListProgramServices registers the column
 * makers with the factory and installs two service objects, one for the commands and one for the
 * cells. Some of their answers come straight from the settings, the database, the tools core or
 * the flavor; the others are passed on to functions that higher-ranking parts store here through
 * the setters. The service objects look a function up when they are called, so the setters may run
 * before or after the installation.
 */
#include "ui/framework/filelist/FileListProgramServices.h"

#include <memory>
#include <utility>

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/commands/HVCommand.h"
#include "system/settings/SettingsHelper.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/ViewColumnArray.h"

namespace {

// "General - List Double Click Mode": its values are the lists' file actions.
constexpr int kListDoubleClickSetting = 24;
constexpr int kViewOptionsCommand = 25001;

// Function-local, like the other slots below, so it is constructed on first use and a setter works
// however early it is called. An empty function means that nothing is installed.
FileListCellEditorMaker& CellEditorMaker()
{
    static FileListCellEditorMaker s_fnMaker;
    return s_fnMaker;
}

FileListSelectionHandler& SelectionHandler()
{
    static FileListSelectionHandler s_fnHandler;
    return s_fnHandler;
}

FileListMenuMaker& MenuMaker()
{
    static FileListMenuMaker s_fnMaker;
    return s_fnMaker;
}

FileListLocationShower& LocationShower()
{
    static FileListLocationShower s_fnShower;
    return s_fnShower;
}

FileListRestoreAsker& RestoreAsker()
{
    static FileListRestoreAsker s_fnAsker;
    return s_fnAsker;
}

FileListExportDialog& ExportDialog()
{
    static FileListExportDialog s_fnDialog;
    return s_fnDialog;
}

// Operations not overridden here keep the base class's defaults. Each forwarding method tests its
// slot first, because calling an empty std::function throws. It calls the stored function itself
// and not a copy, so a function must not replace its own slot while it runs.
class CProgramFileListOps final : public IFileListOpsServices {
public:
    int GetDoubleClickAction(CZNFileListCtrl& /*list*/) override
    {
        // One setting serves all lists, which is why the list is ignored.
        return GetSettingsHelper().GetInt(kListDoubleClickSetting);
    }
    CWString GetPlaylistPath(int nId) override
    {
        HVDB* pDatabase = GetHVDB();
        CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
        // A missing database or playlist store gives the empty path, the same answer as the base
        // class's default.
        return pPlaylists ? pPlaylists->GetPlaylistPath(nId) : CWString();
    }
    int ShowFileMenu(CZNFileListCtrl& list, POINT ptScreen) override
    {
        return MenuMaker() ? MenuMaker()(list, ptScreen) : 0;
    }
    VXWndPtr<VXEditFrame> StartUniversalEdit(CZNFileListCtrl& list, const CMediaInfoArray& files, CLibraryField* pField,
                                             const CWString& strText) override
    {
        // Null makes the list fall back to the kit's plain editor, so a maker may also return it
        // for a cell it does not want to handle.
        return CellEditorMaker() ? CellEditorMaker()(list, files, pField, strText) : nullptr;
    }
    void OnSelectionChanged(CMediaInfoArray& files, HWND hList, const CWString& strStatus) override
    {
        if (SelectionHandler())
            SelectionHandler()(files, hList, strStatus);
    }
    // The view options pages of the current view, which the focused list belongs to.
    void ShowViewOptions(CZNFileListCtrl& /*list*/) override
    {
        HVCommand command;
        command.code = kViewOptionsCommand;
        (void)SendHVCommand(command);
    }
    void ShowFileLocation(HWND hList, CMediaInfoArray& file, int nMode, int nTool) override
    {
        if (LocationShower())
            LocationShower()(hList, file, nMode, nTool);
    }
    bool DoesHistoryAskRestore(HWND hList) override { return RestoreAsker() && RestoreAsker()(hList); }
    void ImportFiles(CMediaInfoArray& files) override
    {
        CHVToolsCore* pTools = GetToolsCore();
        // Without a tools core, or when it returns no importer, the files are left alone and the
        // caller is not told.
        if (CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(true) : nullptr)
            (void)pImport->ImportFileList(files, true, true);
    }
    // Asks the same slot that ShowExportDialog calls, so the command is offered exactly when there
    // is a dialog to open.
    bool HasExportDialog() override { return static_cast<bool>(ExportDialog()); }
    void ShowExportDialog(CZNFileListCtrl& list, const CWString& strName, intptr_t nParam) override
    {
        if (ExportDialog())
            ExportDialog()(list, strName, nParam);
    }
};

class CProgramFileListCells final : public IFileListCellServices {
public:
    CWString GetEditionTooltipExtra(CMediaFile* pFile) override
    {
        CHVFlavor* pFlavor = GetFlavor();
        return pFlavor && pFile ? pFlavor->GetFileTooltipExtra(pFile, CWString()) : CWString();
    }
    // The store opens on the click that ends a press on the link, not twice.
    int OpenLink(bool bPressed, CMediaFile* pFile, const CWString& strField) override
    {
        CHVFlavor* pFlavor = GetFlavor();
        // The press itself (bPressed true) gives 0 and opens nothing; the later call with false
        // reaches the store. Without a flavor both give 0.
        return pFlavor && !bPressed ? pFlavor->OpenInStore(pFile, strField, 0) : 0;
    }
};

} // namespace

void InstallFileListProgramServices()
{
    SHVFactoryMakers makers;
    makers.fnColumnTypeFactory = [](HVDB* pDatabase) -> std::unique_ptr<CFileColumnTypeFactory> {
        return std::make_unique<CListColumnFactory>(pDatabase);
    };
    makers.fnListColumns = [](HVDB* pDatabase) { return new CDefaultListColumns(pDatabase); };
    InstallFactoryMakers(std::move(makers));

    // Static because the setter keeps only the address: the objects have to outlive this function.
    // A second call installs the same two again.
    static CProgramFileListOps s_ops;
    static CProgramFileListCells s_cells;
    SetFileListOpsServices(&s_ops);
    SetFileListCellServices(&s_cells);
}

void SetFileListCellEditorMaker(FileListCellEditorMaker fnMaker)
{
    // Replaces the earlier maker; passing an empty function brings the plain editor back. The
    // other setters work the same way.
    CellEditorMaker() = std::move(fnMaker);
}

void SetFileListSelectionHandler(FileListSelectionHandler fnHandler)
{
    // Nothing is sent at this point: a handler set late first hears of the next selection notice,
    // not of the selection that already stands.
    SelectionHandler() = std::move(fnHandler);
}

void SetFileListMenuMaker(FileListMenuMaker fnMaker)
{
    MenuMaker() = std::move(fnMaker);
}

void SetFileListLocationShower(FileListLocationShower fnShower)
{
    LocationShower() = std::move(fnShower);
}

void SetFileListRestoreAsker(FileListRestoreAsker fnAsker)
{
    RestoreAsker() = std::move(fnAsker);
}

void SetFileListExportDialog(FileListExportDialog fnDialog)
{
    ExportDialog() = std::move(fnDialog);
}
