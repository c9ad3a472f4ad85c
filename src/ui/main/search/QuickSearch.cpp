/*
 * Runs search as you type for a view. A constructor chooses the categories by the kind of view and
 * gives each a completion handler. Show stops the running searches, makes sure there is a popup,
 * begins every category with the new text and draws at once; later completions come back through
 * the popup's refresh timer into UpdateDisplay. The popup exists only between Show and Hide or
 * Activate, so a null m_spPopup means that nothing is shown and keys belong to the box. Activate
 * sets m_bActivating while a result is carried out, because the search box may drop this object
 * during that time.
 */
#include "ui/main/search/QuickSearch.h"

#include <algorithm>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "ui/main/search/QuickSearchCategories.h"
#include "ui/main/search/QuickSearchPopupWnd.h"
#include "ui/main/search/SearchBox.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/StoreViewInfo.h"

namespace {

constexpr int kPopupMargin = 16;
constexpr int kPopupMaxHeight = 320;
constexpr int kPopupLeftExtension = 150;
constexpr int kBusyDelayMs = 50;

// The library's default search fields that hold values of the media types, by display name.
std::vector<CLibraryField*> DefaultSearchFields(HVDB& library, uint32_t nMediaMask)
{
    CDynArray<CLibraryField*> aFields;
    if (CFieldArray* pFields = library.GetFieldArray())
        pFields->GetFields(aFields, true);
    CFieldArray::SortByDisplayName(aFields);
    std::vector<CLibraryField*> aChosen;
    for (CLibraryField* pField : aFields)
        if (pField && !pField->HasFlag(FlagHidden) && (pField->m_nFlags & nMediaMask) && pField->m_bDefaultSearch)
            aChosen.push_back(pField);
    return aChosen;
}

} // namespace

bool GetQuickSearchFiles(CHVViewInfo* pViewInfo, CMediaInfoArray& files)
{
    if (!pViewInfo || pViewInfo->GetKind() == eViewKindStart || pViewInfo->GetKind() == eViewKindStore)
        return false;
    // The library's own lists show its files even when they hold none yet: the program's
    // commands are still offered there.
    const int nKind = pViewInfo->GetKind();
    const bool bLibraryList = nKind == eViewKindPlayingNow || nKind == eViewKindLibrary || nKind == eViewKindPlaylist ||
                              nKind == eViewKindSearch;
    // GetAllFiles is called first, so files is filled for library lists too and not skipped by the
    // second test.
    return pViewInfo->GetAllFiles(files) > 0 || bLibraryList;
}

// Each early return leaves m_aCategories empty, and Show then only hides. A store view never
// reaches the library's fields or the program commands.
CQuickSearch::CQuickSearch(CHVViewInfo* pViewInfo, IQuickSearchBox& box) : m_box(box)
{
    if (pViewInfo && pViewInfo->GetKind() == eViewKindStore) {
        AddStoreCategories(pViewInfo->GetString(kViewInfoStoreName));
        WireCategories();
        return;
    }
    CMediaInfoArray files;
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary || !GetQuickSearchFiles(pViewInfo, files))
        return;
    // With no media type bit set, as for a list without files, every field would fail the mask
    // test in DefaultSearchFields, so the mask widens to all media types.
    uint32_t nMask = files.GetMediaTypeMask() & FlagAllMedia;
    if (nMask == 0)
        nMask = FlagAllMedia;
    // The categories that keep this callback are owned by this object, so the captured pointer
    // lasts as long as they do.
    const FQuickSearchChooseValue fnChoose = [this](const CWString& strValue, const CWString& strField) {
        m_box.SetBoxSearch(strValue, strField, true);
    };
    // All field categories share this one set of files.
    const auto spFiles = std::make_shared<CQuickSearchFiles>(pLibrary, files);
    {
        // The lock spans both the choice of fields and the reading of their names, since the
        // CLibraryField pointers belong to the library.
        CScopedLock lock(pLibrary->GetLock());
        for (CLibraryField* pField : DefaultSearchFields(*pLibrary, nMask))
            m_aCategories.push_back(std::make_unique<CQuickSearchLibraryCategory>(
                pField->GetDisplayName(true), pLibrary, pField->m_strName, spFiles, fnChoose));
    }
    // The order of this vector is the order of the popup's headings, so commands come last. The
    // index also identifies the category in every result row.
    m_aCategories.push_back(std::make_unique<CQuickSearchCommandCategory>());
    WireCategories();
}

void CQuickSearch::AddStoreCategories(const CWString& strStore)
{
    ISearchBoxStore* pStore = GetSearchBoxStore();
    CWStringArray astrFields;
    CWStringArray astrCaptions;
    HVDB* pCatalog = pStore ? pStore->GetCatalogSearchFields(strStore, astrFields, astrCaptions) : nullptr;
    // Without a store subsystem or a catalog no category is added, and the popup stays closed for
    // this view.
    if (!pCatalog)
        return;
    CMediaInfoArray files(pCatalog);
    {
        CScopedLock lock(pCatalog->GetLock());
        CMediaInfoArray::FillFromFileMap(files, pCatalog->GetFileMap(), UINT32_MAX, nullptr, nullptr);
    }
    const auto spFiles = std::make_shared<CQuickSearchFiles>(pCatalog, files);
    // Field names and captions pair up by index; if one array is shorter, the surplus of the other
    // is ignored.
    for (int i = 0; i < astrFields.GetCount() && i < astrCaptions.GetCount(); ++i)
        m_aCategories.push_back(
            std::make_unique<CQuickSearchStoreCategory>(astrCaptions[i], pCatalog, astrFields[i], spFiles));
}

CQuickSearch::CQuickSearch(std::vector<std::unique_ptr<CQuickSearchCategory>> aCategories, IQuickSearchBox& box)
    : m_box(box), m_aCategories(std::move(aCategories))
{
    WireCategories();
}

CQuickSearch::~CQuickSearch()
{
    // Searches end before the popup goes, because the completion handlers read m_spPopup through
    // this object.
    StopAll(true, true);
    DestroyPopup();
}

void CQuickSearch::WireCategories()
{
    for (auto& spCategory : m_aCategories)
        spCategory->SetCompletionHandler([this] {
            // A search may end after the popup was closed; there is then nothing to refresh.
            if (m_spPopup)
                m_spPopup->ScheduleRefresh();
        });
}

void CQuickSearch::Show(const CWString& strText)
{
    m_strText = strText;
    if (strText.IsEmpty() || m_aCategories.empty()) {
        Hide();
        return;
    }
    // The caches are kept from one text to the next; Hide, FilesChanged and Activate are the
    // places that empty them while this object lives on.
    StopAll(false, false);
    if (!EnsurePopup())
        return;
    for (auto& spCategory : m_aCategories)
        spCategory->Begin(strText);
    // Draws without waiting for the searches: categories that already have results are listed,
    // otherwise the list says that it is searching.
    UpdateDisplay();
}

bool CQuickSearch::EnsurePopup()
{
    if (m_spPopup)
        return true;
    m_spPopup = MakeVXWnd<CQuickSearchPopupWnd>(*this);
    // A popup whose list could not be made counts as a failure too, so code that finds m_spPopup
    // set after Show can rely on a list.
    if (m_spPopup->Create(m_box.GetBoxWindow()) && m_spPopup->GetList())
        return true;
    m_spPopup.reset();
    return false;
}

void CQuickSearch::DestroyPopup()
{
    if (m_spPopup && m_spPopup->IsWindow())
        m_spPopup->Destroy();
    m_spPopup.reset();
}

bool CQuickSearch::HandleKey(UINT nKey, bool bShift)
{
    if (!m_spPopup || !m_spPopup->GetList())
        return false;
    switch (nKey) {
    case VK_RETURN:
        // Shift+Enter is left to the box, whose OnEnter searches and then plays the results.
        if (bShift)
            return false;
        m_spPopup->GetList()->ActivateSelection();
        return true;
    case VK_ESCAPE:
        Hide();
        // Plain Esc is used up by closing the popup; Shift+Esc closes it and still reaches the
        // box.
        return !bShift;
    case VK_UP:
    case VK_DOWN:
        m_spPopup->GetList()->MoveSelection(nKey == VK_DOWN);
        return true;
    default:
        return false;
    }
}

void CQuickSearch::CheckFocus(HWND hFocus)
{
    if (!m_spPopup)
        return;
    const HWND hPopup = m_spPopup->GetHwnd();
    // A null hFocus fails this test, so losing the focus to no window of this thread also hides
    // the popup.
    if (hFocus && (hFocus == hPopup || ::IsChild(hPopup, hFocus) || hFocus == m_box.GetBoxWindow().GetHwnd()))
        return;
    Hide();
}

void CQuickSearch::StopAll(bool bDeleteCategories, bool bClearCaches)
{
    StopQuickSearchCategories(m_aCategories, bClearCaches);
    if (bDeleteCategories)
        m_aCategories.clear();
}

void CQuickSearch::Hide()
{
    StopAll(false, true);
    DestroyPopup();
}

void CQuickSearch::FilesChanged(CHVViewInfo* pViewInfo)
{
    // The searches must have stopped before ResetFiles swaps the files they read, and cached
    // results of the old files must go as well.
    StopAll(false, true);
    CMediaInfoArray files;
    // The return value does not matter here: an empty set of files is valid and simply gives no
    // values.
    GetQuickSearchFiles(pViewInfo, files);
    const auto spFiles = std::make_shared<CQuickSearchFiles>(GetHVDB(), files);
    // A store's categories search its catalog, not the files the view shows.
    for (auto& spCategory : m_aCategories)
        if (auto* pFieldCategory = dynamic_cast<CQuickSearchLibraryCategory*>(spCategory.get()))
            pFieldCategory->ResetFiles(spFiles);
    // An open popup searches again for its last text; a closed one stays closed.
    if (m_spPopup)
        Show(m_strText);
}

void CQuickSearch::UpdateDisplay()
{
    CQuickSearchList* pList = m_spPopup ? m_spPopup->GetList() : nullptr;
    if (!pList)
        return;
    pList->Rebuild();
    // With rows 20 pixels high, 5 rows give 100 + 16 = 116, while 20 rows would give 416 and are
    // held at 320, where the list has to scroll.
    const int nHeight = std::clamp(pList->GetRowsHeight() + kPopupMargin, kPopupMargin, kPopupMaxHeight);
    RECT rcOwner{};
    const HWND hOwner = m_box.GetBoxWindow().GetHwnd();
    // Without a usable box window the rectangle is zero. Normally the popup starts 150 pixels left
    // of the box and ends at its right edge: a box from 400 to 600 gives left 250 and width 350.
    if (!hOwner || !::IsWindow(hOwner) || !::GetWindowRect(hOwner, &rcOwner))
        rcOwner = RECT{};
    ::SetWindowPos(m_spPopup->GetHwnd(), HWND_TOPMOST, rcOwner.left - kPopupLeftExtension, rcOwner.bottom,
                   rcOwner.right - rcOwner.left + kPopupLeftExtension, nHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    LogLine(eLogGeneral, u"CQuickSearch::UpdateDisplay", u"%d rows", pList->GetRowsHeight() / pList->GetLineHeight());
}

// The result must outlive the popup, which is destroyed before Choose uses it. A nested call is
// refused while m_bActivating is set.
void CQuickSearch::Activate(int nCategory, const QuickSearchResult& result)
{
    if (nCategory < 0 || nCategory >= GetCategoryCount() || m_bActivating)
        return;
    m_bActivating = true;
    const HWND hBox = m_box.GetBoxWindow().GetHwnd();
    auto spBusy = CreateBusyDisplay(hBox, Translate(u"Loading..."), kBusyDelayMs);
    // The categories stay, since Choose runs on one of them below; only their searches and caches
    // end.
    StopAll(false, true);
    DestroyPopup();
    // The box is emptied without a search first, so after a command it is left blank, while a
    // library value is written back by Choose together with its field.
    m_box.SetBoxSearch(CWString(), CWString(), false);
    m_aCategories[static_cast<size_t>(nCategory)]->Choose(result);
    spBusy.reset();
    m_bActivating = false;
}
