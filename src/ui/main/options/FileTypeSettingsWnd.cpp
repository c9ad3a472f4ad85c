/*
 * Edits several file types at once through one set of controls: association, playback method and,
 * depending on the method, a filter choice or an external program with arguments. ShowSelection
 * writes the controls into the old selection before loading them from the new one; later user
 * edits pass through OnEdited or OnMethodChosen to ApplyEdits, which updates the types and calls
 * onTypesEdited. The method stored in the first selected type decides what LayoutChildren shows
 * below the method row. The types are held by plain pointer and never freed here, so they must
 * outlive the selection.
 */
#include "ui/main/options/FileTypeSettingsWnd.h"

#include <algorithm>

#include "core/WStringArray.h"
#include "platform/controls/Button.h"
#include "system/associations/FileTypeSettings.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/framework/LayoutRect.h"
#include "ui/main/editors/ExpressionEdit.h"
#include "ui/main/options/FilterSelectionWnd.h"

namespace {

constexpr char16_t kPanePlaybackTypeName[] = u"Playback Type";
constexpr char16_t kPaneAssociateName[] = u"Associate";
constexpr char16_t kPaneExecutableName[] = u"External Program Executable";
constexpr char16_t kPaneArgumentsName[] = u"External Program Arguments";
constexpr char16_t kPaneProgramFilter[] = u"Executable files (*.exe)|*.exe|All files (*.*)|*.*||";
constexpr char16_t kPaneArgumentPresets[] = u"\"[Filename]\"|[Filename]";
constexpr int kPaneLastMethodAsked = 16;
constexpr int kPaneIndent = 16;
constexpr int kPaneLabelWidth = 110;
constexpr int kPaneRowHeight = 22;
constexpr int kPaneRowGap = 6;
constexpr int kPaneExplanationHeight = 30;
constexpr int kPaneArgumentsId = 1203;
// Stands for "mixed": the box gets it when the selected types differ or none is selected, and
// ApplyEdits takes it as "leave each type's own association alone".
constexpr int kPaneCheckIndeterminate = 2;
constexpr int kPaneAudioFilterMethod = 2;
constexpr int kPaneVideoFilterMethod = 3;

// Places the label and returns the rectangle for its field. y is moved past the row and its gap,
// so successive calls stack rows: with rc.left 0, y 0 and height 22 the label spans 16 to 126, the
// field starts at 126 and y becomes 28.
VXRect PanePlaceRow(const VXWndRef& refLabel, const VXRect& rc, int& y, int nHeight)
{
    const int nFieldLeft = rc.left + kPaneIndent + kPaneLabelWidth;
    refLabel.SetRect(VXRect(rc.left + kPaneIndent, y + 3, nFieldLeft, y + kPaneRowHeight));
    // In a pane narrower than the label column the field gets zero width instead of a negative
    // one.
    const VXRect rcField(nFieldLeft, y, std::max(rc.right, nFieldLeft), y + nHeight);
    y += nHeight + kPaneRowGap;
    return rcField;
}

int PaneCheckOf(const VXWndRef& ref)
{
    // Without a registered checkbox the answer is "mixed", so ApplyEdits then changes no
    // association.
    const auto* pBox = dynamic_cast<const VXCheckbox*>(ref.GetRegisteredWnd());
    return pBox ? pBox->checkState : kPaneCheckIndeterminate;
}

} // namespace

CFileTypeSettingsWnd::CFileTypeSettingsWnd() = default;

CFileTypeSettingsWnd::~CFileTypeSettingsWnd()
{
    // Has to happen in this destructor: once the base destructor runs, virtual calls no longer
    // reach this class's OnDestroy and the child windows it takes down are gone as members.
    if (IsWindow())
        Destroy();
}

bool CFileTypeSettingsWnd::Create(const VXWndRef& refParent)
{
    return VXWnd::CreateChildWindow(this, CWString(), u"Vantrel Control Class", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                    VXRect(), refParent);
}

void CFileTypeSettingsWnd::OnCreateChildren()
{
    idealSize = VXSize(0, kFileTypePaneHeight);
    m_refHeading = AddHeading(Translate(u"Settings For File Types Selected Above"), false);
    m_refNamesLabel = AddLabel(Translate(u"File Type:"));
    m_refNames = AddLabel(Translate(u"No file types selected"));
    m_refAssociateLabel = AddLabel(Translate(u"File Association:"));
    m_refAssociate = AddCheckbox(CWString(), kPaneCheckIndeterminate);
    // The text below has two %s places, so the name is passed twice; a translation has to keep
    // both.
    const CWString strProduct = GetProductDisplayName();
    m_refExplanation = AddLabel(CWString::FormatNew(
        Translate(
            u"Setting the File Association will make %s the default player, so double-click in the file manager will "
            u"open the file with %s.")
            .GetString(),
        strProduct, strProduct));
    if (auto* pExplanation = dynamic_cast<VXStatic*>(m_refExplanation.GetRegisteredWnd()))
        pExplanation->extraFormat = true; // wraps
    m_refMethodLabel = AddLabel(Translate(u"Playback Method:"));
    m_refMethod = AddComboBox(true);
    if (auto* pMethod = dynamic_cast<VXComboBox*>(m_refMethod.GetRegisteredWnd()))
        pMethod->SetSelectionText(GetPlaybackMethodName(0), nullptr);
    m_refProgramLabel = AddLabel(Translate(u"Program:"));
    m_refProgram = AddBrowseControl(CWString(), VXBrowseCtrl::ModeFile, kPaneProgramFilter);
    m_refArgumentsLabel = AddLabel(Translate(u"Arguments:"));
    m_spArguments = MakeVXWnd<CExpressionEdit>();
    (void)m_spArguments->Create(VXWndRef::FromWnd(this), kPaneArgumentsId, kPaneArgumentPresets,
                                kExternalArgumentsRecentName);
    m_spArguments->SetNoEditor(true);

    // Connected last, when the controls that ApplyEdits reads have been created and given their
    // first values.
    AddCommandHandler(m_refAssociate, [this] { OnEdited(); });
    AddComboHandler(m_refMethod, [this] { OnMethodChosen(); });
    if (auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_refProgram.GetRegisteredWnd()))
        AddEditHandler(pBrowse->GetEditRef(), [this] { OnEdited(); });
    AddEditHandler(VXWndRef::FromWnd(m_spArguments.get()), [this] { OnEdited(); });
}

void CFileTypeSettingsWnd::OnDestroy()
{
    if (m_spFilters && m_spFilters->GetHwnd())
        m_spFilters->Destroy();
    if (m_spArguments && m_spArguments->GetHwnd())
        m_spArguments->Destroy();
    VXContainerWnd::OnDestroy();
}

int CFileTypeSettingsWnd::FirstMethod() const
{
    // -1 for an empty selection matches no method, so both the program rows and the filter choice
    // stay hidden.
    return m_aSelection.empty() ? -1 : m_aSelection.front()->GetInt(kPanePlaybackTypeName, 0);
}

bool CFileTypeSettingsWnd::ShowsProgramRows() const
{
    return FirstMethod() == kPlaybackMethodCustomProgram;
}

bool CFileTypeSettingsWnd::ShowsFilterSelection() const
{
    const int nMethod = FirstMethod();
    return nMethod == kPaneAudioFilterMethod || nMethod == kPaneVideoFilterMethod;
}

void CFileTypeSettingsWnd::LoadFilterSelection()
{
    // Needs this pane's window as the parent. For other methods an existing filter window keeps
    // its old content and is hidden by LayoutChildren.
    if (!ShowsFilterSelection() || !GetHwnd())
        return;
    // Created on first need. It is kept in a local until Create succeeds, so after a failure
    // m_spFilters stays null and the next call tries again.
    if (!m_spFilters) {
        auto spFilters = MakeVXWnd<CFileTypeSettingsDirectShowDetailsWnd>();
        if (!spFilters->Create(VXWndRef::FromWnd(this)))
            return;
        m_spFilters = std::move(spFilters);
    }
    CWStringArray aExtensions;
    // The filter choice covers the whole selection, not just the first type: "mp3;flac" from one
    // type and "ogg" from another are loaded as three extensions.
    for (const CFileTypeSettings* pType : m_aSelection) {
        CWStringArray aOfType;
        (void)aOfType.Split(pType->GetString(u"Extensions").View(), u";", false, ESplitEmpty::DropAll);
        for (const CWString& strExtension : aOfType)
            aExtensions.Add(strExtension);
    }
    m_spFilters->Load(aExtensions);
}

void CFileTypeSettingsWnd::ShowSelection(const std::vector<CFileTypeSettings*>& aSelection)
{
    // Setting the path and the arguments below can fire the edit handlers; without this flag they
    // would write half-loaded controls into the newly selected types.
    m_bUpdating = true;
    // Must come before m_aSelection and the method list are replaced, because the controls still
    // describe the old selection and the combo index is looked up in the old list.
    ApplyEdits(false);
    m_aSelection = aSelection;

    CWStringArray aNames;
    for (const CFileTypeSettings* pType : m_aSelection)
        aNames.Add(pType->GetString(u"Name"));
    m_refNames.SetText(m_aSelection.empty() ? Translate(u"No file types selected") : aNames.Join(u"; "));

    int nCheck = kPaneCheckIndeterminate;
    if (!m_aSelection.empty()) {
        // Any non-zero value counts as associated: stored values 1 and 5 agree and check the box,
        // while 1 and 0 give the mixed state.
        const int nFirst = m_aSelection.front()->GetInt(kPaneAssociateName, 0) != 0 ? 1 : 0;
        const bool bSame = std::all_of(m_aSelection.begin(), m_aSelection.end(), [nFirst](const CFileTypeSettings* p) {
            return (p->GetInt(kPaneAssociateName, 0) != 0 ? 1 : 0) == nFirst;
        });
        nCheck = bSame ? nFirst : kPaneCheckIndeterminate;
    }
    if (HWND hBox = m_refAssociate.GetHwnd())
        ::SendMessageW(hBox, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);

    FillMethodChoice();
    LoadFilterSelection();
    // With nothing selected the two fields keep their old text. That is harmless: their rows are
    // hidden and ApplyEdits has no type to write it to.
    if (!m_aSelection.empty()) {
        if (auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_refProgram.GetRegisteredWnd()))
            pBrowse->SetPath(m_aSelection.front()->GetString(kPaneExecutableName));
        if (m_spArguments && m_spArguments->GetHwnd())
            (void)m_spArguments->SetWindowText(m_aSelection.front()->GetString(kPaneArgumentsName));
    }
    // A pane that has not been sized yet is left alone. Otherwise the new selection may need
    // different rows, which only a new layout shows or hides.
    if (GetHwnd() && !GetClientRect().IsRectEmpty()) {
        RecalcLayout(true);
        InvalidateRect(nullptr, true);
    }
    m_bUpdating = false;
}

void CFileTypeSettingsWnd::FillMethodChoice()
{
    // Runs parallel to the combo box entries: the entry at index i stands for
    // m_anAllowedMethods[i]. Both are built in the same loop and have to stay in step, since
    // ApplyEdits translates the chosen index through this list.
    m_anAllowedMethods.clear();
    CWStringArray aNames;
    if (!m_aSelection.empty()) {
        for (int nMethod = 0; nMethod <= kPaneLastMethodAsked; ++nMethod) {
            // Only the first type is asked, so the choice offers what that type allows, whatever
            // else is selected.
            if (!m_aSelection.front()->IsPlaybackMethodAllowed(nMethod))
                continue;
            m_anAllowedMethods.push_back(nMethod);
            aNames.Add(GetPlaybackMethodName(nMethod));
        }
    }
    auto* pMethod = dynamic_cast<VXComboBox*>(m_refMethod.GetRegisteredWnd());
    if (!pMethod)
        return;
    const int nFirst = FirstMethod();
    pMethod->SetSelectionText(m_aSelection.empty() ? GetPlaybackMethodName(0) : GetPlaybackMethodName(nFirst), &aNames);
}

void CFileTypeSettingsWnd::ApplyEdits(bool bLayout)
{
    // Turns the entry's position back into a method number: with methods 0, 1 and 8 allowed, index
    // 2 gives 8. An index outside the list, such as -1 for no choice, gives 0.
    const auto* pMethod = dynamic_cast<const VXComboBox*>(m_refMethod.GetRegisteredWnd());
    const int nIndex = pMethod ? pMethod->GetSelectedIndex() : -1;
    const int nMethod = nIndex >= 0 && nIndex < static_cast<int>(m_anAllowedMethods.size())
                            ? m_anAllowedMethods[static_cast<size_t>(nIndex)]
                            : 0;
    const int nCheck = PaneCheckOf(m_refAssociate);
    auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_refProgram.GetRegisteredWnd());
    const CWString strProgram = pBrowse ? pBrowse->GetPath() : CWString();
    const CWString strArguments = m_spArguments ? m_spArguments->GetWindowText() : CWString();
    for (CFileTypeSettings* pType : m_aSelection) {
        pType->SetInt(kPanePlaybackTypeName, nMethod);
        // A mixed box keeps each type's own value; a checked or cleared one is written to the
        // whole selection.
        if (nCheck != kPaneCheckIndeterminate)
            pType->SetInt(kPaneAssociateName, nCheck);
        pType->SetString(kPaneExecutableName, strProgram);
        pType->SetString(kPaneArgumentsName, strArguments);
    }
    // Called after the loop, so a listener that rereads the types sees the finished values. It
    // also runs for an empty selection.
    if (onTypesEdited)
        onTypesEdited();
    if (bLayout && GetHwnd())
        RecalcLayout(true);
}

void CFileTypeSettingsWnd::OnMethodChosen()
{
    if (m_bUpdating)
        return;
    // The order matters: ShowsFilterSelection and ShowsProgramRows read the method stored in the
    // first type, so it has to be written before the filters are loaded and the rows laid out.
    ApplyEdits(false);
    LoadFilterSelection();
    RecalcLayout(true);
    InvalidateRect(nullptr, true);
}

void CFileTypeSettingsWnd::OnEdited()
{
    // No new layout is needed here: association, program and arguments do not affect which rows
    // are shown.
    if (m_bUpdating)
        return;
    ApplyEdits(false);
}

void CFileTypeSettingsWnd::LayoutChildren(VXLayoutRect& area)
{
    VXContainerWnd::LayoutChildren(area);
    const VXRect rc = area.GetArea(1);
    // y runs down the pane as rows are placed. From top 0 the heading ends at 28 with its gap,
    // names at 56, association at 84, explanation at 120 and method at 148, where the variable
    // part begins.
    int y = rc.top;
    m_refHeading.SetRect(VXRect(rc.left, y, rc.right, y + kPaneRowHeight));
    y += kPaneRowHeight + kPaneRowGap;
    m_refNames.SetRect(PanePlaceRow(m_refNamesLabel, rc, y, kPaneRowHeight));
    m_refAssociate.SetRect(PanePlaceRow(m_refAssociateLabel, rc, y, kPaneRowHeight));
    m_refExplanation.SetRect(VXRect(rc.left + 2 * kPaneIndent, y, rc.right, y + kPaneExplanationHeight));
    y += kPaneExplanationHeight + kPaneRowGap;
    m_refMethod.SetRect(PanePlaceRow(m_refMethodLabel, rc, y, kPaneRowHeight));

    // Filter choice and program rows share the space from y on. They cannot appear together, as
    // they depend on different values of the same method.
    const bool bFilters = ShowsFilterSelection() && m_spFilters && m_spFilters->GetHwnd();
    if (m_spFilters && m_spFilters->GetHwnd())
        ::ShowWindow(m_spFilters->GetHwnd(), bFilters ? SW_SHOW : SW_HIDE);
    // Takes all the remaining height; the max keeps the bottom from rising above y in a pane that
    // is too short.
    if (bFilters)
        VXWndRef::FromWnd(m_spFilters.get())
            .SetRect(VXRect(rc.left + kPaneIndent, y, rc.right, std::max(y, rc.bottom)));

    const bool bProgram = ShowsProgramRows();
    for (const VXWndRef& ref : {m_refProgramLabel, m_refProgram, m_refArgumentsLabel})
        ref.Show(bProgram ? SW_SHOW : SW_HIDE);
    if (m_spArguments && m_spArguments->GetHwnd())
        ::ShowWindow(m_spArguments->GetHwnd(), bProgram ? SW_SHOW : SW_HIDE);
    if (!bProgram)
        return;
    m_refProgram.SetRect(PanePlaceRow(m_refProgramLabel, rc, y, kPaneRowHeight));
    const VXRect rcArguments = PanePlaceRow(m_refArgumentsLabel, rc, y, kPaneRowHeight);
    if (m_spArguments && m_spArguments->GetHwnd())
        VXWndRef::FromWnd(m_spArguments.get()).SetRect(rcArguments);
}
