/*
 * Starts drags and runs them to their end. The two Begin functions fill the shared payload and
 * note the source window, and DoDragFiles then puts the paths on a data object and enters the
 * system's drag loop. Drop targets inside the program can use the payload while that loop runs, so
 * it is filled before the loop and reset after it.
 */
#include "ui/main/transfer/DragSource.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/shell/DataObject.h"
#include "platform/shell/DragDrop.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"
#include "system/log/LogScope.h"
#include "ui/main/transfer/ClipboardHelper.h"

namespace {

constexpr DWORD kDragEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// Adds the block to the source's object unless it offers files already; false when it cannot.
bool OfferPaths(IDataObject* pData, const std::vector<CWString>& aPaths)
{
    FORMATETC format = MakeFormatEtc(CF_HDROP);
    // An object that already offers files keeps its own block, and aPaths is then not used.
    if (pData->QueryGetData(&format) == S_OK)
        return true;
    HGLOBAL hDrop = CreateDropFiles(aPaths);
    if (!hDrop)
        return false;
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = hDrop;
    // TRUE hands the block to the data object when SetData succeeds. After a failure it is still
    // ours, hence the GlobalFree below.
    if (SUCCEEDED(pData->SetData(&format, &medium, TRUE)))
        return true;
    GlobalFree(hDrop);
    return false;
}

} // namespace

CDragDropHelper* GetDragPayload()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CDragDropHelper*>(pTools->GetDragDropHelper(true)) : nullptr;
}

int BeginFilesDrag(HWND hSource, const CMediaInfoArray& files, const std::vector<int>& anRows, int nSourceTag,
                   CDragDropHelper& payload, IDataObject* pData)
{
    // A payload that cannot be filled stops the drag before any data object is made.
    if (!payload.SetFiles(files, 1, &anRows))
        return 0;
    payload.m_hSourceWnd = hSource;
    payload.m_nSourceTag = nSourceTag;
    return DoDragFiles(GetFilePaths(files), payload, hSource, pData);
}

int BeginTreeItemsDrag(CDragDropHelper& payload, const CHVViewInfo* const* apItems, int nCount, HWND hSource)
{
    if (!payload.SetFromTreeItems(apItems, nCount))
        return 0;
    payload.m_hSourceWnd = hSource;
    const CMediaInfoArray* pFiles = payload.GetFiles();
    // Items without a file list are still dragged; the empty path list makes DoDragFiles skip the
    // file-drop block.
    return DoDragFiles(pFiles ? GetFilePaths(*pFiles) : std::vector<CWString>(), payload, hSource, nullptr);
}

int DoDragFiles(const std::vector<CWString>& aPaths, CDragDropHelper& payload, HWND hSource, IDataObject* pData)
{
    CLogScope scope(eLogGeneral, u"DoDragFiles");
    CComPtr<IDataObject> spData = CComPtr<IDataObject>::Share(pData);
    if (!spData) {
        CComPtr<CTransferDataSource> spNew = MakeRef<CTransferDataSource>();
        spData = CComPtr<IDataObject>::Share(spNew.Get());
    }
    if (!aPaths.empty() && !OfferPaths(spData.Get(), aPaths))
        return 0;
    scope.Log(u"Dragging %d files from window %p", static_cast<int>(aPaths.size()), static_cast<void*>(hSource));
    CComPtr<CDropSource> spSource = MakeRef<CDropSource>();
    DWORD nEffect = DROPEFFECT_NONE;
    payload.SetDragging(true);
    // DoDragDrop returns only after the drop or a cancel, so the dragging flag covers the whole
    // loop. The final effect is not passed on: 1 means that the loop ran, not that something was
    // dropped.
    DoDragDrop(spData.Get(), spSource.Get(), kDragEffects, &nEffect);
    payload.SetDragging(false);
    payload.Reset(1);
    return 1;
}

void InstallTransferTools()
{
    // Only the makers are registered here, so this has to run before either tool is first asked
    // for.
    CHVToolsCore::SetToolCreator(EHVTool::Clipboard,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CClipboardHelper(); });
    CHVToolsCore::SetToolCreator(EHVTool::DragDropHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CDragDropHelper(); });
}
