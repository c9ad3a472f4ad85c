/*
 * Shows the tags of the action window's files as rows under an image, two text lines and a rating,
 * and edits them in place. m_nMode decides what fills the page: rows, rows with an editor over one
 * value, a large editor, or a playlists tree. A click goes through EditField to SetMode, which
 * saves and drops the old editor and has the pane update; Update then prepares the new editor,
 * rebuilds the rows and lays them out. The editor reports back through OnEditFrameNotify, which
 * moves to another row or returns to plain rows.
 */
#include "ui/main/actionwindow/ActionWindowPageTag.h"

#include <algorithm>

#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/SkinRatingItem.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/ItemDrawing.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/actionwindow/PlaylistCheckTree.h"
#include "ui/main/actionwindow/TagFieldSelection.h"
#include "ui/main/actionwindow/TagFileValues.h"
#include "ui/main/actionwindow/TagPanelRows.h"
#include "ui/main/editors/UniversalFieldEdit.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/tree/NavigationTreeWnd.h"

namespace {

constexpr char16_t kDBFieldProperty[] = u"Custom: DB Field";
constexpr char16_t kTooltipProperty[] = u"Custom: Tooltip";
constexpr int kHeaderHeight = 56;
constexpr int kMaxRowLines = 4;
constexpr int kDropDownExtra = 38;
constexpr double kMaxImageAspect = 1.25;
constexpr int kProductColourBlendTarget = 42;
constexpr int kCursorHand = 32649; // the system number of IDC_HAND
// Menu commands of the field-selection section.
constexpr int kCmdVisibleMode = 1000;
constexpr int kCmdResetAlwaysShow = 1001;
constexpr int kCmdToggleAlwaysShow = 2000;

COLORREF ColourA()
{
    return ActionWindowColour(kActionColourDropText);
}
COLORREF ColourB()
{
    return ActionWindowColour(kActionColourTitleHilight);
}
COLORREF ColourC()
{
    // A product value of 0 counts as not set, and the page's own face colour is used.
    const uint32_t nProduct = GetProductInfoInt(kProductColourBlendTarget);
    return nProduct ? static_cast<COLORREF>(nProduct) : ActionWindowColour(kActionColourPageFace);
}

// Counts line feeds plus one, so empty text is one line and "a\nb\n" is three.
int CountLines(const CWString& strText)
{
    int nLines = 1;
    for (int nPos = strText.Find(u'\n'); nPos >= 0; nPos = strText.Find(u'\n', nPos + 1))
        ++nLines;
    return nLines;
}

// The tag panel's variant: changes go to the page's files.
class CTagPlaylistsTree : public CViewInfoTreeWnd {
public:
    explicit CTagPlaylistsTree(CActionWindowPageTag& page) : CViewInfoTreeWnd(SourcePlaylists), m_page(page) {}
    int SetPlaylistMembership(int nPlaylistID, int nState) override
    {
        return ApplyMembershipToFiles(nPlaylistID, nState, m_page.GetPane().GetOwner().GetFiles());
    }

protected:
    void OnContentChanged() override
    {
        // An ideal height of 0 is not worth a layout, so the pane is left alone.
        if (GetIdealSize().cy != 0)
            m_page.GetPane().RelayoutIfExpanded();
    }

private:
    CActionWindowPageTag& m_page;
};

// The tag panel's part of the pane menu: the visible-field modes and "Also Show".
class CTagInfoFieldsMenuSection : public VXCommandHandler {
public:
    explicit CTagInfoFieldsMenuSection(CActionWindowPageTag& page) : m_page(page) {}

    int Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/) override
    {
        const int nMode = GetTagVisibleFieldsMode();
        // All modes share one command number; the mode travels as the item's value, and Execute
        // reads it back from there.
        for (int i = 0; i < TagFieldsModeCount; ++i)
            pPopup->AddItem(kCmdVisibleMode, GetVisibleFieldsModeName(i), i == nMode ? kVXMenuChecked : 0, i);
        pPopup->AddSeparator();
        VXMenuLevel* pAlso = pPopup->AddSubmenu(Translate(u"Also Show"));
        // When all fields are visible there is nothing to add, so the submenu holds a single
        // disabled line and the field list is not built.
        if (nMode == TagFieldsAll) {
            pAlso->AddItem(0, Translate(u"Not available when showing all tags"), kVXMenuDisabled);
            return 1;
        }
        pAlso->AddItem(kCmdResetAlwaysShow, Translate(u"Reset All Checks"));
        pAlso->AddSeparator();
        const STagFieldContext context = Context();
        CWStringArray aNames;
        GetAllFields(context, aNames);
        CleanFieldList(aNames, context, true);
        CWStringArray aAlways;
        LoadAlwaysShowFields(context, aAlways);
        // The item shows the field's label but carries the field's name as its data, because
        // ToggleAlwaysShowField works with the name.
        for (const CWString& strName : aNames)
            pAlso->AddItem(kCmdToggleAlwaysShow, GetFieldLabel(strName, context.pLibrary),
                           aAlways.ContainsNoCase(strName.View()) ? kVXMenuChecked : 0, 0, strName);
        return 1;
    }

    // Returns 0 for a command that is not one of the three here, and then the page is not
    // refreshed.
    int Execute(VXMenuResult& chosen, CHVMenu& /*menu*/) override
    {
        const auto* pItem = static_cast<const VXMenuItem*>(chosen.m_pItem);
        if (chosen.m_nId == kCmdVisibleMode && pItem)
            SetTagVisibleFieldsMode(pItem->value);
        else if (chosen.m_nId == kCmdResetAlwaysShow)
            ResetAlwaysShowFields(Context());
        else if (chosen.m_nId == kCmdToggleAlwaysShow && pItem)
            ToggleAlwaysShowField(Context(), pItem->dataText);
        else
            return 0;
        m_page.OnFieldSelectionChanged();
        return 1;
    }

private:
    // Built anew for each use, so it describes the files held at that moment and not those present
    // when the menu was filled.
    STagFieldContext Context() const
    {
        const CMediaInfoArray& files = m_page.GetPane().GetOwner().GetFiles();
        return {nullptr, files.GetMediaTypeMask(), files.GetDatabase()};
    }

    CActionWindowPageTag& m_page;
};

} // namespace

CActionWindowPageTag::CActionWindowPageTag(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageTag::~CActionWindowPageTag()
{
    if (m_spEditor)
        m_spEditor->sink = nullptr;
}

const CMediaInfoArray& CActionWindowPageTag::Files() const
{
    return GetPane().GetOwner().GetFiles();
}

bool CActionWindowPageTag::IsExpandedHere() const
{
    return GetPane().GetOwner().IsExpandedPane(&GetPane());
}

CPlaylistCheckTree* CActionWindowPageTag::GetPlaylistsTree() const
{
    return m_spPlaylistsTree.get();
}

HWND CActionWindowPageTag::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (hWnd) {
        EnsureToolTip(0);
        CreateHeaderItems();
    }
    return hWnd;
}

bool CActionWindowPageTag::Destroy()
{
    if (m_spEditor) {
        // Destroying a window that has the focus raises focus messages. With the sink cut first,
        // the editor cannot call back into a page that is being torn down.
        m_spEditor->sink = nullptr;
        m_spEditor.reset();
    }
    m_spPlaylistsTree.reset();
    return CActionWindowPageBase::Destroy();
}

// Runs once the page window exists. The items are kept as plain pointers and also given to the
// window as children; this class does not delete them itself.
void CActionWindowPageTag::CreateHeaderItems()
{
    m_pImageItem = new CImageItem(this, nullptr, false, CWString());
    m_pImageItem->SetInt(u"Image Maintain Aspect Ratio Mode", 2);
    m_pImageItem->SetString(kTooltipProperty, Translate(u"Click for image view"));
    AddChild(VXWndRef::FromItem(m_pImageItem));
    AddTextItem(m_pFormatItem, true, CWString(), false, 0, ColourA(), ColourB(), 100, 100, false);
    m_pFormatItem->SetString(kTooltipProperty, Translate(u"Click for detailed format information"));
    m_pFormatItem->SetInt(u"Text Underline", 0);
    m_pFormatItem->SetInt(u"Text Underline On Mouse Over", 1);
    AddTextItem(m_pPlayItem, false, CWString(), false, 0, ColourA(), ColourB(), 100, 100, false);
    m_pPlayItem->SetInt(u"Text Underline", 0);
    m_pRatingItem = new CRatingItem(GetHwnd(), u"Rating");
    AddChild(VXWndRef::FromItem(m_pRatingItem));
}

int CActionWindowPageTag::Update(int nReason)
{
    // The header items are created together with the window, and the code below uses them without
    // testing for null.
    if (!HasWindow())
        return 0;
    // Only a new file list makes the height stale here. SetMode and OnFieldSelectionChanged set
    // the flag themselves, because their updates arrive with another reason.
    if (nReason == kActionPageUpdateFiles)
        m_bHeightDirty = true;
    // The editor must be ready before any layout below, since PlaceRow takes the edited row's
    // height from it.
    PrepareEditor();
    const bool bFields = m_nMode == TagModeFields || m_nMode == TagModeInlineEditor;
    if (bFields) {
        LogLine(eLogGeneral, u"CActionWindowPageTag::Update", u"Showing %d files", Files().GetCount());
        CTagFileValues values(Files());
        STagPanelContent content;
        BuildTagPanelContent(values, content);
        m_pImageItem->SetFiles(&Files(), nullptr, false, true);
        // RebuildRows appends to m_apRows, so the old rows have to go first or they would stay
        // beside the new ones.
        RemoveRows();
        m_pFormatItem->SetString(u"Text", content.strFormatLine);
        m_pPlayItem->SetString(u"Text", content.strPlayLine);
        m_pRatingItem->SetInt(u"Text", content.nRating);
        RebuildRows(content.aRows);
        m_bRelayoutNeeded = true;
    } else if (m_nMode == TagModeLargeEditor) {
        m_bRelayoutNeeded = true;
    } else if (m_nMode == TagModePlaylists) {
        RefreshPlaylistChecks();
        m_bRelayoutNeeded = true;
    }
    // The owner's relayout may ask for the preferred height and may place this page too, so the
    // rows must be complete by now.
    if (IsExpandedHere()) {
        GetPane().GetOwner().SetLayoutDirty();
        GetPane().GetOwner().Relayout();
    }
    const VXRect rcClient = GetClientRect();
    // LayoutChildren clears the flag. If the owner's relayout already placed the content, this is
    // skipped; if it did not reach LayoutChildren, the new rows get their places here. An empty
    // client area leaves the flag set for later.
    if (m_bRelayoutNeeded && rcClient.Width() > 0 && rcClient.Height() > 0)
        RecalcLayout(true);
    InvalidateRect(nullptr, false);
    return 1;
}

// Works in two passes: all rows are created first, then the widest label sets one width for the
// whole list. That puts the values in one column, and PlaceRow uses the same width as the left
// edge of the inline editor.
void CActionWindowPageTag::RebuildRows(const std::vector<STagRowSpec>& aRows)
{
    for (const STagRowSpec& row : aRows)
        m_apRows.push_back(CreateRowItem(row));
    int nWidest = 0;
    for (CSkinTextItem* pRow : m_apRows)
        nWidest = std::max(nWidest, pRow->GetLabelWidth(false));
    m_nLabelWidth = ClampTagLabelWidth(nWidest);
    for (CSkinTextItem* pRow : m_apRows)
        pRow->SetInt(u"Text Label Width", m_nLabelWidth);
}

CSkinTextItem* CActionWindowPageTag::CreateRowItem(const STagRowSpec& row)
{
    const COLORREF crA = ColourA();
    const COLORREF crC = ColourC();
    CSkinTextItem* pRow = new CSkinTextItem(row.strValue, false, true, 0, crA, ColourB(), 100, 100);
    const int nFlags = pRow->GetInt(u"Text Draw Flags", 0) & ~static_cast<int>(kSkinTextKitFlag);
    // bMultiLine is tested first, so a row that is both multi-line and large takes the multi-line
    // flag; a row that is only large takes neither flag.
    pRow->SetInt(u"Text Draw Flags", nFlags | (row.bMultiLine ? 0x1000 : row.bLargeValue ? 0 : 0x100));
    pRow->SetInt(u"Text Underline", 0);
    pRow->SetInt(u"Text Underline On Mouse Over", 1);
    // This property ties the item to its tag. Clicks, key stepping and the placing of the editor
    // all find the field through it, so a row without it could not be edited.
    pRow->SetString(kDBFieldProperty, row.strField);
    pRow->SetString(kTooltipProperty, row.strTooltip);
    if (row.strLabel.IsNotEmpty()) {
        pRow->SetString(u"Text Label", row.strLabel);
        pRow->SetInt(u"Text Label Left Gap", 2);
        pRow->SetInt(u"Text Label Right Gap", 6);
        pRow->SetInt(u"Text Label Grid Color Label", static_cast<int>(BlendColour(crA, crC, 119)));
        pRow->SetInt(u"Text Label Grid Color Border", static_cast<int>(BlendColour(crA, crC, 114)));
        if (!row.bEditable)
            pRow->SetInt(u"Text Label Grid Color Text", static_cast<int>(BlendColour(crA, crC, 119)));
        pRow->SetInt(u"Text Label Color", static_cast<int>(BlendColour(crA, crC, 19)));
        pRow->SetInt(u"Text Label Size Scale", 85);
    }
    if (!row.bEditable)
        pRow->SetInt(u"Enabled", 0);
    AddChild(VXWndRef::FromItem(pRow));
    return pRow;
}

void CActionWindowPageTag::RemoveRows()
{
    for (CSkinTextItem* pRow : m_apRows)
        RemoveItemChild(pRow);
    m_apRows.clear();
}

// The names are compared exactly as stored; a field that has no row gives null.
CSkinTextItem* CActionWindowPageTag::RowOfField(const CWString& strField) const
{
    for (CSkinTextItem* pRow : m_apRows) {
        if (pRow->GetString(kDBFieldProperty) == strField)
            return pRow;
    }
    return nullptr;
}

CWStringArray CActionWindowPageTag::GetRowFields() const
{
    CWStringArray aFields;
    for (CSkinTextItem* pRow : m_apRows)
        aFields.Add(pRow->GetString(kDBFieldProperty));
    return aFields;
}

// The keys keep the list's order, so PrepareEditor treats the same files in a different order as a
// changed list.
std::vector<int> CActionWindowPageTag::FileKeys() const
{
    std::vector<int> anKeys;
    for (int i = 0; i < Files().GetCount(); ++i)
        anKeys.push_back(Files().GetKeyAt(i));
    return anKeys;
}

// Leaves m_spEditor null when the mode needs no editor, there are no files, the field is unknown,
// the files refuse the edit or the editor window fails. Other methods therefore test the pointer
// and do not rely on the mode alone.
void CActionWindowPageTag::PrepareEditor()
{
    // The same files again (the list's notice of a selection can come after the click that
    // opened the editor) keep the editor: a new one would lose what the user is typing.
    if (m_spEditor && m_spEditor->GetHwnd() && m_anEditorKeys == FileKeys())
        return;
    if (m_spEditor) {
        m_spEditor->sink = nullptr;
        m_spEditor.reset();
    }
    if (m_nMode != TagModeLargeEditor && m_nMode != TagModeInlineEditor)
        return;
    CTagFileValues values(Files());
    CLibraryField* pField = values.FindField(m_strCurrentField);
    if (!pField || values.GetCount() == 0)
        return;
    const SFieldEditValue value = values.GetEditValue(m_strCurrentField, true);
    // Files that refuse the edit get no editor, so nothing can be written.
    if (!value.bEditable)
        return;
    // The editor is started in a local pointer and gets its sink only once it is stored, so
    // nothing it does while starting is reported to this page.
    auto spEditor = MakeVXWnd<VXEditFrame>(false);
    StartUniversalEdit(*spEditor, VXWndRef::FromWnd(this), &Files(), pField, value.strValue, ECheckedList::Allowed);
    if (!spEditor->GetHwnd())
        return;
    m_spEditor = std::move(spEditor);
    m_spEditor->sink = this;
    // The text is read back from the editor and not taken from value.strValue. If the editor shows
    // the value in another form, that alone does not count as a change in SaveChanges.
    m_strEditorStart = m_spEditor->GetValueText();
    m_anEditorKeys = FileKeys();
}

int CActionWindowPageTag::SaveChanges()
{
    // An edit the user cancelled is not written, even though SetMode calls this on every change of
    // mode.
    if (!m_spEditor || Files().GetCount() == 0 || m_strCurrentField.IsEmpty() ||
        m_spEditor->GetEndReason() == VXEditFrame::c_nEndCancelled)
        return 0;
    const CWString strText = m_spEditor->GetHwnd() ? m_spEditor->GetValueText() : CWString();
    if (strText == m_strEditorStart)
        return 0;
    // Recorded before the write, so another call during or after it finds no difference and does
    // not write the same text again.
    m_strEditorStart = strText;
    return SetFieldValueForFiles(Files(), m_strCurrentField, strText) ? 1 : 0;
}

void CActionWindowPageTag::SetMode(int nMode, const CWString& strField)
{
    // Must come first: it writes to m_strCurrentField, which is replaced below. Saved any later,
    // the old text would go to the newly chosen field.
    SaveChanges();
    if (m_spEditor) {
        m_spEditor->sink = nullptr;
        m_spEditor.reset();
    }
    // The old editor is gone by now, so notices from the next one may close it again.
    m_bClosing = false;
    // Entering or leaving the large editor or the playlists changes what the height is based on.
    // Going between plain rows and the inline editor does not set the flag, so the page keeps its
    // height while a value is edited.
    if (nMode == TagModeLargeEditor || nMode == TagModePlaylists || m_nMode == TagModeLargeEditor ||
        m_nMode == TagModePlaylists)
        m_bHeightDirty = true;
    m_nMode = nMode;
    m_strCurrentField = strField;
    m_bRelayoutNeeded = true;
    if (nMode == TagModePlaylists) {
        auto spTree = MakeVXWnd<CTagPlaylistsTree>(*this);
        spTree->SetLibrary(Files().GetDatabase());
        if (spTree->CreateTree(VXWndRef::FromWnd(this)))
            m_spPlaylistsTree = std::move(spTree);
    } else {
        m_spPlaylistsTree.reset();
    }
    // The update this asks for is what creates the editor, through Update and PrepareEditor.
    GetPane().UpdateIfExpanded();
}

void CActionWindowPageTag::EditField(const CWString& strField)
{
    // Choosing the field that is already open closes it, and SetMode saves the text on the way.
    if (strField == m_strCurrentField) {
        SetMode(TagModeFields, CWString());
        return;
    }
    if (strField == kSpecialFieldPlaylists) {
        SetMode(TagModePlaylists, strField);
        return;
    }
    // Looking up a field needs the library but no files, so an empty list with the same database
    // is enough.
    const CTagFileValues values{CMediaInfoArray(Files().GetDatabase())};
    const CLibraryField* pField = values.FindField(strField);
    if (!pField)
        return;
    // Lists and large values take the whole page, for example a field of type TypeList; other
    // fields are edited inside their row.
    const bool bLarge = pField->m_nDataType == TypeList || pField->m_nEditType == EditLargeValue;
    SetMode(bLarge ? TagModeLargeEditor : TagModeInlineEditor, strField);
    // PrepareEditor may have refused the edit, so there may be no editor to focus.
    if (m_spEditor)
        m_spEditor->TakeFocus();
}

void CActionWindowPageTag::OnFieldSelectionChanged()
{
    // Update does not mark the height stale for the reason passed below, yet a different set of
    // fields means a different number of rows.
    m_bHeightDirty = true;
    GetPane().UpdatePage(kActionPageUpdateShown);
}

void CActionWindowPageTag::RefreshPlaylistChecks()
{
    if (!m_spPlaylistsTree)
        return;
    CPlaylistCheckStates states;
    if (CPlaylistsExDB* pPlaylists = m_spPlaylistsTree->GetPlaylists())
        ComputePlaylistCheckStates(*pPlaylists, Files(), states);
    m_spPlaylistsTree->SetCheckStates(states);
}

int CActionWindowPageTag::OnEditFrameNotify(VXEditFrame* /*pFrame*/, int nCode, int nKey)
{
    // A notice that arrives after the editor was dropped is ignored.
    if (!m_spEditor)
        return 0;
    if (nCode == VXEditFrame::c_nCodeKey) {
        // Starts at the number of rows, one past the last index, which stands for "not found" when
        // the current field has no row.
        int nIndex = static_cast<int>(m_apRows.size());
        for (size_t i = 0; i < m_apRows.size(); ++i) {
            if (m_apRows[i]->GetString(kDBFieldProperty) == m_strCurrentField) {
                nIndex = static_cast<int>(i);
                break;
            }
        }
        // The high bit of GetKeyState tells that the key is down.
        const bool bShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const int nNext = StepTagRow(nIndex, static_cast<int>(m_apRows.size()), nKey, bShift);
        // A step outside the rows leaves the current editor open. Otherwise EditField changes the
        // mode, which saves this text before the next field opens.
        if (nNext >= 0 && nNext < static_cast<int>(m_apRows.size()))
            EditField(m_apRows[static_cast<size_t>(nNext)]->GetString(kDBFieldProperty));
    } else if (nCode == VXEditFrame::c_nCodeEnded || nCode == VXEditFrame::c_nCodeFocusLeft) {
        // The inline editor closes when it ends or loses the focus. The large editor closes only
        // when it ends, so the user can click elsewhere and come back to it.
        const bool bCloses = m_nMode == TagModeInlineEditor ||
                             (m_nMode == TagModeLargeEditor && nCode == VXEditFrame::c_nCodeEnded);
        if (bCloses && !m_bClosing) {
            // SetMode saves while the sink is still connected, and a notice raised during that
            // time would start a second SetMode. The flag stops this until SetMode clears it after
            // dropping the editor.
            m_bClosing = true;
            SetMode(TagModeFields, CWString());
        }
    }
    return 1;
}

// Places one row at the top of rcArea and moves that top below it, with a gap of one pixel. With a
// line height of 15, three lines give 15 * 3 + 2 = 47 and the next row starts 48 lower; six lines
// are cut to four and give 62.
int CActionWindowPageTag::PlaceRow(CSkinTextItem* pRow, VXRect& rcArea)
{
    const int nLineHeight = std::max(pRow->MeasureText(u"Ag").cy, 1);
    const int nLines = std::min(CountLines(pRow->GetString(u"Text")), kMaxRowLines);
    int nHeight = nLineHeight * nLines + 2;
    const bool bEdited = m_nMode == TagModeInlineEditor && m_spEditor &&
                         pRow->GetString(kDBFieldProperty) == m_strCurrentField;
    if (bEdited) {
        // The row grows to the editor's ideal height but does not shrink below its own text, and
        // the rows after it move down accordingly.
        nHeight = std::max(m_spEditor->GetIdealSize().cy, nHeight);
        // The editor covers the value part only, so the label on its left stays visible.
        const VXRect rcValue(rcArea.left + m_nLabelWidth, rcArea.top, rcArea.right, rcArea.top + nHeight);
        m_spEditor->ShowAt(rcValue, true);
    }
    pRow->SetRect(VXRect(rcArea.left, rcArea.top, rcArea.right, rcArea.top + nHeight));
    rcArea.top += nHeight + 1;
    return nHeight;
}

// Places the header and then the rows from top to bottom. GetPreferredHeight also calls it just to
// measure, so it moves the items for real and a proper layout has to follow.
void CActionWindowPageTag::LayoutFields(const VXRect& rcClient)
{
    VXRect rc(rcClient.left + 2, rcClient.top + 2, rcClient.right - 2, rcClient.bottom - 2);
    const VXRect rcHeader(rc.left, rc.top, rc.right, rc.top + kHeaderHeight);
    // The image is 56 high and its width follows the aspect ratio up to 1.25: a ratio of 0.75
    // gives 42 pixels, 1.0 gives 56, and 1.78 is capped to 70. This keeps a wide image from
    // crowding out the text beside it.
    const double dAspect = std::min(static_cast<double>(m_pImageItem->GetAspectRatio()), kMaxImageAspect);
    const int nImageWidth = static_cast<int>(kHeaderHeight * dAspect);
    m_pImageItem->SetRect(VXRect(rcHeader.left, rcHeader.top, rcHeader.left + nImageWidth, rcHeader.bottom));
    const int nTextLeft = rcHeader.left + nImageWidth + 5;
    int nTop = rcHeader.top;
    const int nFormatHeight = m_pFormatItem->GetSize().cy;
    m_pFormatItem->SetRect(VXRect(nTextLeft, nTop, rcHeader.right, nTop + nFormatHeight));
    nTop += nFormatHeight + 2;
    const int nPlayHeight = m_pPlayItem->GetSize().cy;
    m_pPlayItem->SetRect(VXRect(nTextLeft, nTop, rcHeader.right, nTop + nPlayHeight));
    nTop += nPlayHeight;
    VXSize rating = m_pRatingItem->GetSize();
    // A negative size means the item has none to offer, so one is worked out from the plain star
    // size and the star count.
    if (rating.cx < 0 || rating.cy < 0)
        rating = VXSize(kRatingPlainSize * (kRatingStarCount + 1) + 2, kRatingPlainSize);
    m_pRatingItem->SetRect(VXRect(nTextLeft, nTop, nTextLeft + rating.cx + 8, nTop + rating.cy));
    nTop += rating.cy;
    // The rows start below whichever is taller, image or text. With a client top of 0 the header
    // ends at 58: text ending at 52 puts the rows at 60, text ending at 64 puts them at 66.
    VXRect rcRows(rc.left + 2, std::max(rcHeader.bottom, nTop) + 2, rc.right - 2, rc.bottom);
    for (CSkinTextItem* pRow : m_apRows)
        PlaceRow(pRow, rcRows);
}

void CActionWindowPageTag::LayoutChildren(VXLayoutRect& area)
{
    // Cleared at the start, so that Update can tell that a layout has taken place.
    m_bRelayoutNeeded = false;
    ResetAllItems();
    const VXRect rcClient = area.GetArea(0);
    if (m_nMode == TagModeFields || m_nMode == TagModeInlineEditor) {
        LayoutFields(rcClient);
    } else if (m_nMode == TagModeLargeEditor && m_spEditor) {
        VXRect rc(rcClient.left + 2, rcClient.top + 2, rcClient.right - 2, rcClient.bottom - 2);
        // A drop-down editor is not stretched over the page: with an ideal height of 24 it gets at
        // most 24 + 38 = 62 pixels.
        if (m_spEditor->GetKind() == UniversalEditDropDown)
            rc.bottom = std::min(rc.bottom, rc.top + m_spEditor->GetIdealSize().cy + kDropDownExtra);
        m_spEditor->ShowAt(rc, false);
    } else if (m_nMode == TagModePlaylists && m_spPlaylistsTree) {
        ::MoveWindow(m_spPlaylistsTree->GetHwnd(), rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(),
                     TRUE);
        ::ShowWindow(m_spPlaylistsTree->GetHwnd(), SW_SHOWNA);
        m_spPlaylistsTree->InvalidateRect(nullptr, true);
    }
}

// Answers from the stored height until something marks it stale, because measuring moves all the
// rows.
int CActionWindowPageTag::GetPreferredHeight()
{
    if (!m_bHeightDirty)
        return m_nHeight;
    m_bHeightDirty = false;
    if ((m_nMode == TagModeFields || m_nMode == TagModeInlineEditor) && !m_apRows.empty()) {
        // The rows' places at the page's width (a width of its own before the first layout).
        const VXRect rcClient = GetClientRect();
        // The bottom is practically unlimited, so the rows take the height they need and not the
        // height the page has now.
        LayoutFields(VXRect(0, 0, rcClient.Width() > 0 ? rcClient.Width() : 200, 0x3FFFFFFF));
        m_nHeight = m_apRows.back()->GetRect().bottom + 8;
        // The items now sit where the measuring put them, counted from 0, so they must be placed
        // again in the real area.
        m_bRelayoutNeeded = true;
    } else {
        // The large editor, the playlists and an empty list keep the last height, so the pane does
        // not jump when the mode changes. A height of 340 stays, 60 becomes 100, and one never
        // measured becomes 200.
        if (m_nHeight <= 0)
            m_nHeight = 200;
        m_nHeight = std::max(m_nHeight, 100);
    }
    return m_nHeight;
}

// Rows can be taller than the pane, while the large editor and the tree are fitted to the area
// they are given.
int CActionWindowPageTag::IsScrollable()
{
    return m_nMode == TagModeFields || m_nMode == TagModeInlineEditor ? 1 : 0;
}

void CActionWindowPageTag::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Tag");
    if (m_nMode == TagModeLargeEditor) {
        const CTagFileValues values{CMediaInfoArray(Files().GetDatabase())};
        if (const CLibraryField* pField = values.FindField(m_strCurrentField))
            strTitle = pField->GetDisplayName(true);
    } else if (m_nMode == TagModePlaylists) {
        strTitle = Translate(u"Playlists");
    }
}

// Outside plain rows a close request only leads back to the rows: the edit is saved and 0 refuses
// the close. A second request then closes the page.
int CActionWindowPageTag::ConfirmClose()
{
    if (m_nMode == TagModeFields)
        return 1;
    SetMode(TagModeFields, CWString());
    return 0;
}

int CActionWindowPageTag::GoBack()
{
    SetMode(TagModeFields, CWString());
    return 1;
}

int CActionWindowPageTag::FillMenu(CHVMenu& menu)
{
    return menu.AddSection(CWString(), std::make_unique<CTagInfoFieldsMenuSection>(*this));
}

bool CActionWindowPageTag::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // The page paints for itself only when plain rows are due and there are no files; the other
    // cases go to the base class.
    if (m_nMode != TagModeFields || Files().GetCount() > 0)
        return CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    if (owner)
        owner->PaintPageBackground(dc, GetWindowRect());
    HDC hDC = dc.GetDC();
    // Lets the page background painted above show through behind the text.
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, ColourA());
    RECT rc = rcClient.ToRECT();
    const CWString strText = Translate(u"no files selected");
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return true;
}

CWString CActionWindowPageTag::GetToolTipText(VXPoint pt)
{
    VXSkinItem* pItem = ItemAtPoint(pt);
    return pItem ? pItem->GetString(kTooltipProperty) : CWString();
}

int CActionWindowPageTag::UpdateItemCursor()
{
    if (m_pImageItem && m_pImageItem->HitTest(GetCursorClientPos(this), true)) {
        SetCursorId(kCursorHand);
        return 1;
    }
    return CActionWindowPageBase::UpdateItemCursor();
}

void CActionWindowPageTag::ShowOtherPage(const CWString& strName)
{
    // The other page is asked for before this one requests its own close.
    GetPane().GetOwner().ShowPage(strName, CWString(), false, true, nullptr, true);
    // Through the pane: the close message must carry the pane itself.
    GetPane().RequestClose();
}

void CActionWindowPageTag::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (!pItem)
        return;
    const CWString strField = pItem->GetString(kDBFieldProperty);
    // The format row also has a field name, so it must be caught here before the next branch would
    // open it for editing. The image and the rating get no field name in this class and are
    // recognised by their pointers further down.
    if (pItem == m_pFormatItem || strField == kSpecialFieldFormat) {
        ShowOtherPage(u"Format");
    } else if (strField.IsNotEmpty()) {
        EditField(strField);
    } else if (pItem == m_pImageItem) {
        ShowOtherPage(u"Image");
    } else if (pItem == m_pRatingItem) {
        m_pRatingItem->ApplyClick(Files(), GetCursorClientPos(this));
        // Reads the values again, so the header shows the rating that was just set.
        GetPane().UpdatePage(kActionPageUpdateShown);
    } else {
        CActionWindowPageBase::OnItemClicked(nIndex, pItem);
    }
}

void CActionWindowPageTag::OnLButtonDown(VXPoint pt)
{
    CActionWindowPageBase::OnLButtonDown(pt);
    // A click on empty space takes the focus to the page. An inline editor then reports that it
    // lost the focus, which saves its text and closes it.
    if (!ItemAtPoint(pt))
        ::SetFocus(GetHwnd());
}

void CActionWindowPageTag::OnRButtonUp(VXPoint pt)
{
    if (IsPressed()) {
        // The menu is placed in screen coordinates, while pt is relative to the window.
        POINT ptScreen{};
        ::GetCursorPos(&ptScreen);
        GetPane().ShowMenu(VXPoint(ptScreen.x, ptScreen.y));
    }
    CActionWindowPageBase::OnRButtonUp(pt);
}

LRESULT CActionWindowPageTag::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) == kTreeNoticePlaylistAdded && m_spPlaylistsTree) {
        // The tree is filled again before the checks are counted, so the new playlist is there to
        // receive its state.
        m_spPlaylistsTree->Refill();
        RefreshPlaylistChecks();
    }
    return CActionWindowPageBase::OnHVCommand(wParam, lParam);
}
