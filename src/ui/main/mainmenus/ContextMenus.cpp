/*
 * Puts a forwarding layer over the installed file-list services that changes only how the column
 * menu is shown, and gives the recent library-tool and cover-art items the functions that run them
 * again.
 */
#include "ui/main/mainmenus/ContextMenus.h"

#include "app/core/RecentCommands.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/main/commands/RecentCommands.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"
#include "ui/main/mainmenus/ViewMenuSections.h"

namespace {

// The installed file-list services with the column menu of this layer; the rest goes on to
// the services that were there before.
class CColumnMenuFileListServices final : public IFileListServices {
public:
    explicit CColumnMenuFileListServices(IFileListServices& next) : m_next(next) {}

    int ExecuteFileAction(const CMediaInfoArray& files, int nAction, int nActionIndex, int nFlags,
                          CPlayerZone* pZone) override
    {
        return m_next.ExecuteFileAction(files, nAction, nActionIndex, nFlags, pZone);
    }
    int ChooseGroupedSort(CZNFileListCtrl& list, const CWString& strCaption, POINT ptScreen) override
    {
        return m_next.ChooseGroupedSort(list, strCaption, ptScreen);
    }
    bool IsOwnDragRunning() override { return m_next.IsOwnDragRunning(); }
    // The global prefix matters: without it the method would call itself endlessly.
    int ShowColumnMenu(CZNFileListCtrl& list, POINT ptScreen) override { return ::ShowColumnMenu(list, ptScreen); }

private:
    IFileListServices& m_next;
};

} // namespace

void InstallContextMenus()
{
    // Initialised on the first call only, so it wraps the services found then; a repeated call
    // cannot make the layer forward to itself.
    static CColumnMenuFileListServices s_services(GetFileListServices());
    SetFileListServices(&s_services);
    CMRULibraryToolItem::SetRunner(RunLibraryToolById);
    CMRUCoverArtItem::SetRunner(RunCoverArtActionById);
}
