/*
 * Lets the user pick a saved view as a template and, in add mode, turns the pick into a new
 * browser scheme in the library. The dialog loads its rows in the constructor and again once its
 * controls exist, so the rows and the default name can be read without a window. OnOK records the
 * selected row and the typed name, which ChooseViewTemplate copies out before the dialog goes.
 * AddLibraryView is built around that choice: it finds a reference scheme, asks the chooser, adds
 * the new scheme under the chosen location and then applies the template's settings to it.
 */
#include "ui/main/editors/ViewTemplatesDlg.h"

#include <algorithm>

#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/editors/SavedViewPreview.h"
#include "ui/main/editors/SavedViewSettings.h"
#include "ui/main/editors/SmartlistRuleRows.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr int kTemplatesDialogWidth = 640;
constexpr int kTemplatesDialogHeight = 480;
constexpr int kListId = 1001;
constexpr int kNameId = 1002;
constexpr int kLocationId = 1003;
constexpr int kFieldRowHeight = 22;
constexpr int kFieldRowGap = 6;
constexpr int kFieldLabelWidth = 80;
constexpr char16_t kLocked[] = u"Locked";

// The scheme to add near: the selected library place's scheme (one level up from a category
// value), else the first scheme.
CRefPtr<CBrowserScheme> ReferenceScheme(CBrowserDB& schemes, CHVViewInfo* pSelected)
{
    // A null selection or another kind of view fails the cast; a library view whose path has no
    // scheme node passes it but yields null. Both go on to the first scheme.
    if (auto* pLibraryView = dynamic_cast<CHVLibraryViewInfo*>(pSelected))
        if (CRefPtr<CBrowserScheme> spScheme = pLibraryView->GetBrowserPath().GetSchemeNode())
            return spScheme;
    // If this is null too, AddLibraryView stops before it asks the user anything.
    return schemes.GetFirstScheme();
}

} // namespace

std::vector<std::pair<int, CWString>> ViewTemplateLocations(CBrowserDB& schemes)
{
    // The root is entered by hand, so the list has at least one entry and index 0 can serve as
    // InitDialog's fallback.
    std::vector<std::pair<int, CWString>> aLocations{{0, Translate(u"(Root)")}};
    CDynArray<int> anIDs;
    schemes.GetSortedChildIDs(0, true, anIDs);
    for (int i = 0; i < anIDs.GetCount(); ++i) {
        CWString strPath = schemes.GetSchemePath(anIDs[i]);
        // The trailing backslash must go before the search below. With it, a one-part path such as
        // "Root\" would seem to have a second part and would be added with an empty name.
        // "Root\Audio\Albums\" loses its last character here and becomes "Audio\Albums" after the
        // cut at the first backslash.
        if (strPath.Right(1) == u"\\")
            strPath = strPath.Left(strPath.GetLength() - 1);
        const int nFirst = strPath.Find(u'\\');
        if (nFirst < 0)
            continue;
        aLocations.emplace_back(anIDs[i], strPath.Mid(nFirst + 1, strPath.GetLength() - nFirst - 1));
    }
    return aLocations;
}

CViewTemplatesDlg::CViewTemplatesDlg(HVDB* pLibrary, bool bAddMode, int nLocationID, int nViewKind,
                                     uint32_t nMediaTypes)
    : m_pLibrary(pLibrary),
      m_bAddMode(bAddMode),
      m_nLocationID(nLocationID),
      m_nViewKind(nViewKind),
      m_nMediaTypes(nMediaTypes)
{
    // Only add mode offers places. Without a library or its scheme database the list stays empty,
    // and InitDialog then settles on location 0.
    if (m_bAddMode && m_pLibrary && m_pLibrary->GetBSDB())
        m_aLocations = ViewTemplateLocations(*m_pLibrary->GetBSDB());
    // No window exists yet, so Control returns null and this fills only the list object and the
    // default name. InitDialog calls it again for the real list box.
    FillTemplates();
}

int CViewTemplatesDlg::DoModal(const VXWndRef& refOwner)
{
    return VXPopupWnd::DoModal(refOwner, VXSize(kTemplatesDialogWidth, kTemplatesDialogHeight)) == IDOK ? 1 : 0;
}

CWString CViewTemplatesDlg::GetTitle()
{
    return m_bAddMode ? Translate(u"Add Library View") : Translate(u"Views");
}

// Null before the window exists and for controls this mode does not make (name and location belong
// to add mode), so code that also runs in those cases must test the result.
HWND CViewTemplatesDlg::Control(int nId) const
{
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), nId) : nullptr;
}

void CViewTemplatesDlg::FillTemplates()
{
    // A new library view fits any media types: a scheme names none of its own.
    m_list.Load(m_pLibrary, m_nViewKind, m_nMediaTypes);
    if (const HWND hList = Control(kListId))
        m_list.FillListBox(hList);
    // Goes back to the first row because an index from before the load may stand for another
    // template.
    SelectRow(0);
}

int CViewTemplatesDlg::SelectedRow() const
{
    const HWND hList = Control(kListId);
    const int nRow = hList ? static_cast<int>(::SendMessageW(hList, LB_GETCURSEL, 0, 0)) : 0;
    // LB_GETCURSEL gives LB_ERR (-1) when nothing is selected, which becomes row 0. The upper
    // bound is the template count itself, because "Empty View" follows the templates: with 3
    // templates the rows run from 0 to 3, and row 3 is the blank one.
    return std::clamp(nRow, 0, static_cast<int>(m_list.GetTemplates().size()));
}

// Also replaces the name, a typed one included, with the row's default. "Empty View" and an index
// outside the rows both get the "New Library View" text.
void CViewTemplatesDlg::SelectRow(int nRow)
{
    if (const HWND hList = Control(kListId))
        ::SendMessageW(hList, LB_SETCURSEL, static_cast<WPARAM>(nRow), 0);
    const CViewTemplateItem* pRow = m_list.GetItem(nRow);
    m_strName = pRow && pRow->pView ? pRow->pView->strName : Translate(u"New Library View");
    if (const HWND hName = Control(kNameId))
        ::SetWindowTextW(hName, m_strName.GetString());
}

void CViewTemplatesDlg::SelectLocation(int nIndex)
{
    // CB_GETCURSEL gives -1 when nothing is selected, so the index is checked before it is used.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aLocations.size()))
        return;
    m_nLocationID = m_aLocations[size_t(nIndex)].first;
    FillTemplates();
}

void CViewTemplatesDlg::InitDialog()
{
    if (m_bAddMode) {
        // The labels get the IDs -1 and -2 so that LayoutFrame can find them and pair each with
        // its box.
        MakeRowControl(GetHwnd(), u"Static", Translate(u"Location:"), SS_LEFT, -1);
        const HWND hLocation = MakeRowControl(GetHwnd(), u"ComboBox", CWString(),
                                              WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, kLocationId);
        int nSelected = 0;
        for (size_t i = 0; i < m_aLocations.size(); ++i) {
            ::SendMessageW(hLocation, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_aLocations[i].second.GetString()));
            if (m_aLocations[i].first == m_nLocationID)
                nSelected = static_cast<int>(i);
        }
        ::SendMessageW(hLocation, CB_SETCURSEL, static_cast<WPARAM>(nSelected), 0);
        // Takes the ID back from the selected entry so that the member and the combo box agree: an
        // ID that is not in the list shows "(Root)" and becomes 0.
        m_nLocationID = m_aLocations.empty() ? 0 : m_aLocations[size_t(nSelected)].first;
        MakeRowControl(GetHwnd(), u"Static", Translate(u"Name:"), SS_LEFT, -2);
        MakeRowControl(GetHwnd(), u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kNameId);
    }
    MakeRowControl(GetHwnd(), u"ListBox", CWString(),
                   WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                       LBS_NOINTEGRALHEIGHT,
                   kListId);
    // Has to follow the creation of the list box and the name box, since it fills both.
    FillTemplates();
    VXFrameDlg::InitDialog();
}

void CViewTemplatesDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    int y = rc.top;
    // Each field row takes 22 plus a gap of 6, so in add mode the list starts 56 below the top of
    // the area; otherwise it starts at the top.
    if (m_bAddMode) {
        for (const auto& [nLabel, nBox] : {std::pair{-1, kLocationId}, std::pair{-2, kNameId}}) {
            // The label starts 3 lower and is 3 shorter, which keeps its bottom edge level with
            // the box.
            PlaceControl(Control(nLabel), rc.left, y + 3, kFieldLabelWidth, kFieldRowHeight - 3);
            PlaceControl(Control(nBox), rc.left + kFieldLabelWidth, y, std::max(rc.Width() - kFieldLabelWidth, 0),
                         kFieldRowHeight);
            y += kFieldRowHeight + kFieldRowGap;
        }
    }
    // The list takes the height that is left; the lower bound of 0 covers a window too small for
    // the rows above it.
    PlaceControl(Control(kListId), rc.left, y, rc.Width(), std::max(static_cast<int>(rc.bottom) - y, 0));
}

void CViewTemplatesDlg::OnSelChangeCommand(UINT nId)
{
    if (nId == kListId)
        SelectRow(SelectedRow());
    else if (nId == kLocationId)
        SelectLocation(static_cast<int>(::SendMessageW(Control(kLocationId), CB_GETCURSEL, 0, 0)));
}

void CViewTemplatesDlg::OnDoubleClickCommand(UINT nId)
{
    if (nId == kListId)
        OnOK();
}

void CViewTemplatesDlg::OnOK()
{
    const int nRow = SelectedRow();
    // Turns the row into an index into the templates, or -1 for the row after them, which
    // GetChosenTemplate reports as null. With 3 templates, row 2 gives 2 and row 3 gives -1.
    m_nChosen = nRow < static_cast<int>(m_list.GetTemplates().size()) ? nRow : -1;
    if (m_bAddMode) {
        if (const HWND hName = Control(kNameId)) {
            const int nLength = ::GetWindowTextLengthW(hName);
            // The extra element holds the terminating zero, which the count passed to
            // GetWindowTextW includes. Reading back through c_str ends the name at that zero even
            // if less text arrives than was announced.
            std::u16string strText(static_cast<size_t>(nLength) + 1, u'\0');
            ::GetWindowTextW(hName, strText.data(), nLength + 1);
            m_strName = CWString(strText.c_str());
        }
    }
    VXFrameDlg::OnOK();
}

LRESULT CViewTemplatesDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // An owner-drawn list box leaves its row height and its painting to its parent. In both
    // messages wParam is the ID of the sending control, so those of other controls go on to the
    // base class.
    if (nMessage == WM_MEASUREITEM && wParam == kListId) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = CViewTemplateList::c_nRowHeight;
        return TRUE;
    }
    if (nMessage == WM_DRAWITEM && wParam == kListId) {
        m_list.DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return VXFrameDlg::WindowProc(nMessage, wParam, lParam);
}

std::optional<SViewTemplateChoice> ChooseViewTemplate(HVDB& library, int nLocationID)
{
    auto spDialog = MakeVXWnd<CViewTemplatesDlg>(&library, true, nLocationID);
    if (spDialog->DoModal(VXWndRef::NoWindow()) != 1)
        return std::nullopt;
    SViewTemplateChoice choice;
    // Copied, not pointed to: the template belongs to the dialog's list, which is gone when this
    // function returns.
    if (const CSavedView* pView = spDialog->GetChosenTemplate())
        choice.view = *pView;
    choice.strName = spDialog->GetName();
    choice.nLocationID = spDialog->GetLocationID();
    return choice;
}

CRefPtr<CBrowserScheme> AddLibraryView(HVDB& library, CHVViewInfo* pSelected, bool& bOpenOptions,
                                       const FViewTemplateChooser& fnChoose)
{
    bOpenOptions = false;
    CBrowserDB* pSchemes = library.GetBSDB();
    const CRefPtr<CBrowserScheme> spReference = pSchemes ? ReferenceScheme(*pSchemes, pSelected) : nullptr;
    if (!spReference)
        return nullptr;
    // Read from the reference scheme now and written after CopyFrom below, so the new view behaves
    // like its neighbour whatever the template's scheme holds. A reference without these
    // properties gives 0 and 1.
    const int nImageType = spReference->GetProperties().GetInt(kSchemeImageType, 0);
    const int nBidirectional = spReference->GetProperties().GetInt(kSchemeBidirectionalFiltering, 1);
    const std::optional<SViewTemplateChoice> choice = fnChoose(library, spReference->GetID());
    if (!choice)
        return nullptr;
    CRefPtr<CBrowserScheme> spScheme = CRefPtr<CBrowserScheme>::Adopt(new CBrowserScheme(&library));
    // A saved view may carry no scheme; the new one then starts out blank but still gets the
    // template's settings further down.
    if (choice->view && choice->view->spScheme)
        spScheme->CopyFrom(*choice->view->spScheme, false, false);
    spScheme->GetProperties().SetInt(kSchemeImageType, nImageType);
    spScheme->GetProperties().SetInt(kSchemeBidirectionalFiltering, nBidirectional);
    // Set after the copy, so a view made from a locked template starts unlocked.
    spScheme->GetProperties().SetInt(kLocked, 0);
    spScheme->SetName(choice->strName);
    pSchemes->AddScheme(choice->nLocationID, spScheme);
    bOpenOptions = !choice->view.has_value();
    // Comes after AddScheme, as the view info is made from the scheme's ID. If the saved view
    // cannot be applied to the settings, nothing is written, but the scheme stays added and is
    // still returned.
    if (choice->view) {
        // The template's lists and layout go to the new view too.
        CHVLibraryViewInfo viewInfo(spScheme->GetID());
        CViewSettings settings;
        settings.Load(&viewInfo, false);
        if (ApplySavedViewToSettings(*choice->view, settings, viewInfo)) {
            // The scheme stays the one made above (its name, picture, filtering, unlocked).
            if (CBrowserScheme* pCopy = settings.GetSchemeCopy())
                pCopy->CopyFrom(*spScheme, false, false);
            (void)settings.Apply(&viewInfo, true, false);
        }
    }
    CLogScope scope(eLogGeneral, u"AddLibraryView");
    scope.Log(u"Added '%s' under %d", choice->strName.GetString(), choice->nLocationID);
    return spScheme;
}
