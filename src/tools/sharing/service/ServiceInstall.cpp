/*
 * Connects the gallery service to the program by registering a page maker, a tool creator and a
 * share handler. The first two build their objects when called, not at registration. The share
 * handler opens the page and feeds it the files as if they had been dropped there.
 */
#include "tools/sharing/service/ServiceInstall.h"

#include "app/core/ToolsCore.h"
#include "tools/sharing/service/ActionWindowPageMyGal.h"
#include "tools/sharing/service/MyGalHelper.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/commands/SendToServices.h"
#include "ui/main/transfer/TransferData.h"

namespace {

void ShareToWeb(const CMediaInfoArray& files, int nSourcePlaylistId)
{
    CActionWindows* pActions = GetActionWindows();
    CActionWindowPane* pPane = pActions ? pActions->ShowPage(kMyGalPageName, CWString(), false, true, nullptr, true)
                                        : nullptr;
    IActionWindowPage* pPage = pPane ? pPane->GetLivePage() : nullptr;
    // Without a live page there is nothing to take the files, and the request ends silently.
    if (!pPage)
        return;
    CTransferData transfer;
    (void)transfer.SetFiles(files, 0, nullptr);
    transfer.m_bFromDrag = 0;
    transfer.m_nSourcePlaylistID = nSourcePlaylistId;
    (void)pPage->DescribeDrop(transfer);
    // Set after the page has described the drop, so the transfer runs as a copy.
    transfer.SetDropAction(u"Copy", kDropEffectCopy);
    (void)pPane->ExecuteTransfer(transfer);
}

} // namespace

void InstallGalleryService()
{
    SetActionWindowPageMaker(kMyGalPageName, [](CActionWindowPane& pane, const CWString& strParameter) {
        return VXWndPtr<CActionWindowPageBase>(new CWebGalleryPage(pane, strParameter));
    });
    CHVToolsCore::SetToolCreator(EHVTool::GalleryHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CGalleryHelper(); });
    SetShareFilesHandler(EShareTarget::ShareToWeb, &ShareToWeb);
}
