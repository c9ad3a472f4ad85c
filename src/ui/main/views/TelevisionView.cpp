/*
 * Gathers the library's television channel entries and shows the place as a header above a guide
 * window or a file list. The container base drives the view: it calls Initialize once the window
 * exists, BuildLayout whenever the panes are rebuilt, and DestroyChildren during teardown. The
 * guide maker is one value shared by all views and is read only in Initialize, so installing it
 * later does not change a view that already exists.
 */
#include "ui/main/views/TelevisionView.h"

#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/views/FileView.h"

namespace {

constexpr int kTelevisionText = 4;

FProgrammeGuideMaker& ProgrammeGuideMaker()
{
    // A local static is constructed on first use, so a maker can be installed even during static
    // initialisation.
    static FProgrammeGuideMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

CWString CHVTVViewInfo::GetDisplayName() const
{
    return GetProductText(kTelevisionText);
}

CWString CHVTVViewInfo::GetTooltip() const
{
    return Translate(u"Watch broadcast and cable TV stations");
}

std::unique_ptr<CHVViewContent> CHVTVViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateViewContent(refParent, nParam, *this, std::make_unique<CTVView>());
}

// The result is 0 only without a database; a library with no matching entries gives 1 and an empty
// list.
int CHVTVViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo*, int)
{
    files.Clear();
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return 0;
    // Held until return, so the fill and the field reads below happen under one lock.
    CScopedLock lock(pDatabase->GetLock());
    CMediaInfoArray all(pDatabase);
    CMediaInfoArray::FillFromFileMap(all, pDatabase->GetFileMap(), kSavedInLibrary);
    for (int i = 0; i < all.GetCount(); ++i) {
        CMediaFile* pFile = all.GetFileAt(i);
        if (pFile && pFile->GetString(u"Media Type") == u"TV" && pFile->GetString(u"TV Channel").IsNotEmpty() &&
            pFile->GetString(u"TV Tuner Input Type").IsNotEmpty())
            files.CopyEntry(all, i);
    }
    return 1;
}

void SetProgrammeGuideMaker(FProgrammeGuideMaker fnMaker)
{
    ProgrammeGuideMaker() = std::move(fnMaker);
}

CTVView::~CTVView() = default;

int CTVView::Initialize(intptr_t)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    if (!pViewInfo)
        return 0;
    const VXWndRef refView = VXWndRef::FromHwnd(GetHwnd());
    m_spHeader.reset(pViewInfo->CreateHeaderWnd(refView, 0));
    // The file list stands in only when no maker is installed. A maker that returns nothing leaves
    // the view without a guide, which the loop below and BuildLayout allow for.
    m_spGuide = ProgrammeGuideMaker() ? ProgrammeGuideMaker()(*pViewInfo, refView) : MakeViewList(refView, pViewInfo);
    for (VXWnd* pChild : {static_cast<VXWnd*>(m_spHeader.get()), m_spGuide.get()}) {
        if (pChild && pChild->GetHwnd())
            ::ShowWindow(pChild->GetHwnd(), SW_SHOW);
    }
    return 1;
}

int CTVView::DestroyChildren()
{
    DestroyLiveWindow(m_spHeader.get());
    m_spHeader.reset();
    DestroyLiveWindow(m_spGuide.get());
    m_spGuide.reset();
    return 1;
}

int CTVView::BuildLayout()
{
    // The base call replaces the layout with a new empty one, so it has to come before
    // GetPaneLayout; panes added earlier would be lost with the old layout.
    CHVViewContainerWnd::BuildLayout();
    CHVPaneLayout* pLayout = GetPaneLayout();
    if (!pLayout)
        return 1;
    if (m_spGuide && m_spGuide->GetHwnd())
        pLayout->AddRootPane(kTVViewGuidePane, m_spGuide->GetHwnd());
    if (m_spHeader)
        m_spHeader->AttachToLayout(pLayout, kTVViewHeaderPane);
    return 1;
}
