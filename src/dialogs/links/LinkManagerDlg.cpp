/*
 * Edits a private copy of the links through a list and a set of controls bound to the selected
 * row. Selecting a row runs LoadControls, which copies the link to the controls; a change in a
 * control runs StoreControls, which copies them all back to the link. Two flags, m_bLoading and
 * m_bStoring, keep these two directions from setting each other off. The filter has no control and
 * is changed through its own button. Nothing reaches the disk before OnOK, which stores, saves and
 * then announces the change.
 */
#include "dialogs/links/LinkManagerDlg.h"

#include <algorithm>

#include "system/commands/HVCommand.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtTools.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/LayoutRect.h"
#include "ui/main/editors/ExpressionEdit.h"
#include "ui/main/editors/SmartlistEditorDlg.h"

namespace {

constexpr int kLabelWidth = 150;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 6;
constexpr int kListHeight = 140;
constexpr int kButtonWidth = 240;
constexpr int kSearchUrlId = 900;
// The number of ELinkAction values. The combo box gets one row per value from 0 upwards and its
// row index is stored as the action, so the values must stay consecutive and start at 0.
constexpr int kActionCount = 3;
constexpr char16_t kSearchUrlEditName[] = u"Links Search URL";
// Used both for the button's caption and to recognize the button in Command, so both places must
// use this constant.
constexpr char16_t kResetText[] = u"Reset All Links To Default";

// Indices into m_aLabels, whose size is written as 6 in the class; a new label needs a larger
// array there.
enum ELinkLabel : int { eLabelLinks, eLabelName, eLabelBaseUrl, eLabelSearchUrl, eLabelAction, eLabelShowFor };

CWString ControlText(const VXWndRef& ref)
{
    const VXBasicWnd* pWnd = ref.GetRegisteredWnd();
    return pWnd ? pWnd->GetWindowText() : CWString();
}

// Sets the text without a change notification, so filling a control is not taken for typing.
void SetEditText(const VXWndRef& ref, const CWString& strText)
{
    if (auto* pEdit = dynamic_cast<VXEdit*>(ref.GetRegisteredWnd()))
        pEdit->SetText(strText, kVXEditNotifyNone);
}

// Takes the untranslated text and translates it itself; callers must not translate it first.
void InformUser(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Information"));
}

} // namespace

CLinkManagerDlg::CLinkManagerDlg() = default;

CLinkManagerDlg::~CLinkManagerDlg() = default;

CWString CLinkManagerDlg::GetTitle()
{
    return Translate(u"Manage Links");
}

// Null when the reference does not lead to a list editor, so every caller tests the result.
VXListEditor* CLinkManagerDlg::GetListEditor() const
{
    return dynamic_cast<VXListEditor*>(m_refList.GetRegisteredWnd());
}

void CLinkManagerDlg::InitDialog()
{
    m_aLabels[eLabelLinks] = AddHeadingLabel(Translate(u"Links"));
    m_refList = AddListEditor(this);
    if (VXListEditor* pEditor = GetListEditor()) {
        pEditor->CreateButtons(0, 0, 1, 1);
        pEditor->AddButton(Translate(kResetText), 0, 1);
    }
    m_aLabels[eLabelName] = AddLabel(Translate(u"Display name"));
    m_refName = AddEdit(CWString());
    m_aLabels[eLabelBaseUrl] = AddLabel(Translate(u"Base URL"));
    m_refBaseUrl = AddEdit(CWString());
    m_aLabels[eLabelSearchUrl] = AddLabel(Translate(u"Search URL"));
    // The dialog owns this edit itself, unlike the controls made by the Add helpers. It is kept
    // only if its window could be created, which is why its other uses test m_spSearchUrl for
    // null.
    auto spSearchUrl = MakeVXWnd<CExpressionEdit>();
    if (spSearchUrl->Create(VXWndRef::FromWnd(this), kSearchUrlId, CWString(), kSearchUrlEditName))
        m_spSearchUrl = std::move(spSearchUrl);
    m_refNote = AddLabel(Translate(u"Forward slash is the escape character.  To use a literal forward slash, you "
                                   u"must type two forward slashes like this: //"));
    m_aLabels[eLabelAction] = AddLabel(Translate(u"Action"));
    m_refAction = AddComboBox(true);
    m_aLabels[eLabelShowFor] = AddLabel(Translate(u"Show For Files That Match This Search"));
    m_refEditSearch = AddButton(Translate(u"Edit Search..."));
    m_refCopy = AddButton(Translate(u"Copy Link Information To Clipboard"));
    m_refPaste = AddButton(Translate(u"Paste Link Information From Clipboard"));

    AddCommandHandler(m_refEditSearch, [this] { OnEditSearch(); });
    AddCommandHandler(m_refCopy, [this] { OnCopyLink(); });
    AddCommandHandler(m_refPaste, [this] { OnPasteLink(); });
    // Only the name passes true: it is the one value the list shows, so only its changes need the
    // rows refilled.
    AddEditHandler(m_refName, [this] { OnControlChanged(true); });
    AddEditHandler(m_refBaseUrl, [this] { OnControlChanged(false); });
    if (m_spSearchUrl)
        AddEditHandler(VXWndRef::FromWnd(m_spSearchUrl.get()), [this] { OnControlChanged(false); });
    AddComboHandler(m_refAction, [this] { OnControlChanged(false); });
    VXFrameDlg::InitDialog();
    // Selects the first link, or -1 for no row when there are none.
    if (VXListEditor* pEditor = GetListEditor())
        pEditor->FillList(1, m_manager.GetLinks().GetCount() > 0 ? 0 : -1);
    // Called directly so that the controls show the selected link even if filling the list
    // reported no selection change.
    LoadControls();
}

void CLinkManagerDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    // y is the top of the next row and each step moves it down. Counted from the top of the area,
    // the list is at 0, the name at 146, the base URL at 174, the search URL at 202, its note at
    // 226, the action at 254, the filter label at 282, its button at 304 and the clipboard buttons
    // at 332, ending at 354. The ideal height must leave room for this.
    int y = rc.top;
    const auto row = [&](ELinkLabel eLabel, const VXWndRef& ref, int nHeight) {
        m_aLabels[eLabel].SetRect(VXRect(rc.left, y + 3, rc.left + kLabelWidth, y + kRowHeight));
        ref.SetRect(VXRect(rc.left + kLabelWidth, y, rc.right, y + nHeight));
        y += nHeight + kRowGap;
    };
    row(eLabelLinks, m_refList, kListHeight);
    row(eLabelName, m_refName, kRowHeight);
    row(eLabelBaseUrl, m_refBaseUrl, kRowHeight);
    // Laid out by hand because the edit is moved with MoveChild and may be missing, and because
    // the note follows at a gap of 2 instead of kRowGap. The space is kept even without the edit.
    m_aLabels[eLabelSearchUrl].SetRect(VXRect(rc.left, y + 3, rc.left + kLabelWidth, y + kRowHeight));
    if (m_spSearchUrl)
        MoveChild(VXWndRef::FromWnd(m_spSearchUrl.get()), VXRect(rc.left + kLabelWidth, y, rc.right, y + kRowHeight));
    y += kRowHeight + 2;
    // The note is one long line: it takes the whole width.
    m_refNote.SetRect(VXRect(rc.left, y, rc.right, y + kRowHeight));
    y += kRowHeight + kRowGap;
    row(eLabelAction, m_refAction, kRowHeight);
    // This label takes the full width, with its button on the row below, so the row helper does
    // not fit.
    m_aLabels[eLabelShowFor].SetRect(VXRect(rc.left, y + 3, rc.right, y + kRowHeight));
    y += kRowHeight;
    m_refEditSearch.SetRect(VXRect(rc.left + kLabelWidth, y, rc.left + kLabelWidth + kButtonWidth / 2, y + kRowHeight));
    y += kRowHeight + kRowGap;
    // Copy runs from 0 to 240 and Paste from 246 to 486, counted from the left edge; both are cut
    // off at the right edge of a narrower area.
    const int nButtonRight = std::min<int>(rc.right, rc.left + kButtonWidth);
    m_refCopy.SetRect(VXRect(rc.left, y, nButtonRight, y + kRowHeight));
    m_refPaste.SetRect(VXRect(nButtonRight + kRowGap, y, std::min<int>(rc.right, nButtonRight + kRowGap + kButtonWidth),
                              y + kRowHeight));
}

void CLinkManagerDlg::OnDestroy()
{
    // The expression edit goes with its window, before the dialog's children are released.
    m_spSearchUrl.reset();
    VXFrameDlg::OnDestroy();
}

// ---- The list

int CLinkManagerDlg::GetCount(VXListEditor*)
{
    return m_manager.GetLinks().GetCount();
}

CWString CLinkManagerDlg::GetText(VXListEditor*, int nIndex)
{
    const CLinkArray& aLinks = m_manager.GetLinks();
    return nIndex >= 0 && nIndex < aLinks.GetCount() ? aLinks.GetLink(nIndex)->GetName() : CWString();
}

bool CLinkManagerDlg::Add(VXListEditor*, int nInsertIndex, const VXRect&, int& nNewIndex)
{
    CLinkArray& aLinks = m_manager.GetLinks();
    // A negative index appends. With six links, -1 and 9 both give 6, and 2 stays 2. The caller
    // learns the final position through nNewIndex.
    nNewIndex = std::clamp(nInsertIndex < 0 ? aLinks.GetCount() : nInsertIndex, 0, aLinks.GetCount());
    (void)aLinks.InsertAt(nNewIndex, new CLink(CWString(), CWString(), Translate(u"New Link"), CWString()));
    return true;
}

bool CLinkManagerDlg::Remove(VXListEditor*, int nIndex, const VXRect&)
{
    CLinkArray& aLinks = m_manager.GetLinks();
    if (nIndex < 0 || nIndex >= aLinks.GetCount())
        return false;
    // The array owns the link, so a pointer from GetSelectedLink to it must not be used after
    // this.
    aLinks.RemoveAt(nIndex);
    return true;
}

// nTo is the position the link has afterwards. Moving 0 to 2 in A B C D first leaves B C D, then
// gives B C A D. Moving to the last index works too, because after the removal that index equals
// the count and the insert appends.
bool CLinkManagerDlg::Move(VXListEditor*, int nFrom, int nTo)
{
    CLinkArray& aLinks = m_manager.GetLinks();
    if (nFrom < 0 || nFrom >= aLinks.GetCount() || nTo < 0 || nTo >= aLinks.GetCount())
        return false;
    // Removing the link releases it, so its properties are copied to a new object first; the array
    // then owns the copy.
    auto* pCopy = new CLink;
    pCopy->CopyFrom(*aLinks.GetLink(nFrom));
    aLinks.RemoveAt(nFrom);
    (void)aLinks.InsertAt(nTo, pCopy);
    return true;
}

bool CLinkManagerDlg::Command(VXListEditor*, int, const CWString& strText, const VXRect&)
{
    // The button is recognized by its translated caption, not by its index. OnResetLinks refills
    // the list itself, and the result is false either way.
    if (strText == Translate(kResetText))
        OnResetLinks();
    return false;
}

void CLinkManagerDlg::OnSelectionChanged(VXListEditor*, int)
{
    // StoreControls refills the list while the user is typing. Reloading the controls on a
    // selection change caused by that would replace the text under the cursor.
    if (!m_bStoring)
        LoadControls();
}

// The link belongs to the manager's array, so the pointer is good only until the link is removed
// or moved or the list is reset. The button handlers pass true for bWarn; loading and storing pass
// false, as having no selection is normal there.
CLink* CLinkManagerDlg::GetSelectedLink(bool bWarn)
{
    VXListEditor* pEditor = GetListEditor();
    const int nIndex = pEditor ? pEditor->GetSelectedIndex() : -1;
    const CLinkArray& aLinks = m_manager.GetLinks();
    if (nIndex >= 0 && nIndex < aLinks.GetCount())
        return aLinks.GetLink(nIndex);
    if (bWarn)
        InformUser(u"Please select a link.");
    return nullptr;
}

// ---- The controls

void CLinkManagerDlg::LoadControls()
{
    // While this is set, OnControlChanged stores nothing. A notification halfway through would
    // otherwise write a mix of the new link's name and the previous link's addresses into the new
    // link. The edits are filled without notification anyway, but the combo box call has no such
    // option.
    m_bLoading = true;
    const CLink* pLink = GetSelectedLink(false);
    SetEditText(m_refName, pLink ? pLink->GetName() : CWString());
    if (auto* pCombo = dynamic_cast<VXComboBox*>(m_refAction.GetRegisteredWnd())) {
        CWStringArray aTexts;
        for (int i = 0; i < kActionCount; ++i)
            aTexts.Add(GetLinkActionText(i));
        // Without a selected link the action is blank, like the other controls.
        pCombo->SetSelectionText(pLink ? GetLinkActionText(pLink->GetAction()) : CWString(), &aTexts);
    }
    SetEditText(m_refBaseUrl, pLink ? pLink->GetBaseUrl() : CWString());
    if (m_spSearchUrl)
        m_spSearchUrl->SetText(pLink ? pLink->GetSearchUrl() : CWString(), kVXEditNotifyNone);
    m_bLoading = false;
}

// Writes all four values whichever control changed, so the controls must already show the selected
// link. The filter is left alone. bRefresh refills the list, for when the name may have changed.
void CLinkManagerDlg::StoreControls(bool bRefresh)
{
    CLink* pLink = GetSelectedLink(false);
    if (!pLink)
        return;
    m_bStoring = true;
    pLink->SetString(u"Name", GetNameText());
    const auto* pCombo = dynamic_cast<const VXComboBox*>(m_refAction.GetRegisteredWnd());
    // The row index is the action value: row 1 is the external browser. Without a combo box, -1 is
    // stored, which RunLink treats as nothing to open.
    pLink->SetInt(u"Action", pCombo ? pCombo->GetSelectedIndex() : -1);
    pLink->SetString(u"Base URL", GetBaseUrlText());
    pLink->SetString(u"Search URL", GetSearchUrlText());
    if (VXListEditor* pEditor = bRefresh ? GetListEditor() : nullptr)
        pEditor->FillList(1, pEditor->GetSelectedIndex());
    m_bStoring = false;
}

void CLinkManagerDlg::OnControlChanged(bool bFromName)
{
    if (!m_bLoading)
        StoreControls(bFromName);
}

CWString CLinkManagerDlg::GetNameText() const
{
    return ControlText(m_refName);
}

// Notifies at once, unlike SetEditText, so the new name goes through OnControlChanged into the
// link and the list as if it were typed.
void CLinkManagerDlg::SetNameText(const CWString& strText)
{
    if (auto* pEdit = dynamic_cast<VXEdit*>(m_refName.GetRegisteredWnd()))
        pEdit->SetText(strText, kVXEditNotifyNow);
}

CWString CLinkManagerDlg::GetBaseUrlText() const
{
    return ControlText(m_refBaseUrl);
}

CWString CLinkManagerDlg::GetSearchUrlText() const
{
    return m_spSearchUrl ? m_spSearchUrl->GetText(0) : CWString();
}

CWString CLinkManagerDlg::GetActionText() const
{
    const auto* pCombo = dynamic_cast<const VXComboBox*>(m_refAction.GetRegisteredWnd());
    return pCombo ? pCombo->GetSelectionText() : CWString();
}

// ---- The buttons

void CLinkManagerDlg::OnEditSearch()
{
    CLink* pLink = GetSelectedLink(true);
    if (!pLink)
        return;
    CWString strSearch;
    // The filter goes straight into the link when the editor returns true; otherwise the old one
    // stays. Neither the list nor a control shows it, so nothing is refreshed.
    if (RunSearchEditor(GetHwnd(), pLink->GetFilter(), strSearch))
        pLink->SetString(u"Filter", strSearch);
}

void CLinkManagerDlg::OnCopyLink()
{
    // Typed changes are already in the link, so the copied text is up to date without a store. It
    // includes the filter.
    if (const CLink* pLink = GetSelectedLink(true))
        (void)PutEditTextOnClipboard(GetHwnd(), pLink->ToXmlText());
}

void CLinkManagerDlg::OnPasteLink()
{
    CLink* pLink = GetSelectedLink(true);
    if (!pLink)
        return;
    const CWString strText = PasteTextFromClipboard();
    if (strText.IsEmpty()) {
        InformUser(u"The clipboard is empty.");
        return;
    }
    // Parsed into a separate link first, so text that is not a link leaves the selected one as it
    // was. A valid one replaces the selected link and adds no row.
    CLink pasted;
    if (!pasted.FromXmlText(strText)) {
        InformUser(u"Clipboard does not contain a valid link.");
        return;
    }
    pLink->CopyFrom(pasted);
    if (VXListEditor* pEditor = GetListEditor())
        pEditor->FillList(1, pEditor->GetSelectedIndex());
    // The controls must take the pasted values before anything is stored; otherwise the next
    // StoreControls, at the latest the one in OnOK, would put the old texts back.
    LoadControls();
}

// Replaces only the dialog's own links; the file keeps the user's links until OK.
void CLinkManagerDlg::OnResetLinks()
{
    const CWString strQuestion = Translate(u"This will remove any custom links you have created.\r\n\r\n") +
                                 Translate(u"Are you sure you want to reset links to the defaults?");
    if (AskMessageBox(strQuestion, Translate(u"Confirm Reset Links To Default"), MB_YESNO, IDYES) != IDYES)
        return;
    (void)m_manager.ResetToDefaults();
    if (VXListEditor* pEditor = GetListEditor())
        pEditor->FillList(1, 0);
    LoadControls();
}

void CLinkManagerDlg::OnOK()
{
    // Picks up the controls as they stand now. The list is not refilled since the dialog is about
    // to close.
    StoreControls(false);
    // On failure the base class's OnOK is not reached, so the dialog stays open with the edits
    // intact. The change is posted only after a successful write, so whoever reads the file in
    // response finds the new links.
    if (!m_manager.Save()) {
        ShowMessageBox(Translate(u"The links could not be saved:") + u"\r\n" + CLinkManager::GetLinksFilePath(),
                       Translate(u"Error"));
        return;
    }
    (void)PostHVCommandArgs(HVC_NOTIFY_LINKS_CHANGED);
    VXFrameDlg::OnOK();
}

// Each run makes a new dialog, whose manager loads the links afresh, so edits left without OK
// disappear with it.
int RunLinkManagerDialog(const VXWndRef& refOwner)
{
    auto spDialog = MakeVXWnd<CLinkManagerDlg>();
    return spDialog->DoModal(refOwner) == IDOK ? 1 : 0;
}
