/*
 * Offers the entries that change which panes exist and carries out the chosen one. Adding and
 * editing first run the category editor through RunCategoryEditor, which yields null when there is
 * nothing to apply, so the panes change just after a confirmed edit. The pane index and the media
 * mask are taken when the section is built and used by both Fill and Execute.
 */
#include "ui/main/panes/PaneMenuSection.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/panes/PanesWnd.h"

namespace {

// A static inside the function is built on first use, so a maker can be installed during start-up
// whatever order the source files initialise in.
FCategoryEditorMaker& EditorMaker()
{
    static FCategoryEditorMaker s_fnMaker;
    return s_fnMaker;
}

uint32_t PaneMediaTypes(CPanesWnd& panes, int nPane)
{
    uint32_t nMask = 0;
    // An index without a pane, such as -1, takes the mask of the panes' whole result.
    if (panes.GetPane(nPane)) {
        CMediaInfoArray files(panes.GetDatabase());
        (void)panes.GetPaneFiles(nPane, files, kPaneFilesBefore);
        nMask = files.GetMediaTypeMask();
    } else
        nMask = panes.GetResult().GetMediaTypeMask();
    // A mask of 0 would leave the editor without a type to offer fields of, so it is widened to
    // 31.
    return nMask ? nMask : kAllPaneMediaTypes;
}

} // namespace

void SetCategoryEditorMaker(FCategoryEditorMaker fnMaker)
{
    EditorMaker() = std::move(fnMaker);
}

std::unique_ptr<CBrowserCategory> RunCategoryEditor(HVDB* pDatabase, const CBrowserCategory* pCategory,
                                                    uint32_t nMediaMask)
{
    // The maker is tested before the call because calling an empty std::function throws.
    std::unique_ptr<ICategoryEditor> spEditor = EditorMaker() ? EditorMaker()(pDatabase, pCategory, nMediaMask)
                                                              : nullptr;
    const int nResult = spEditor ? spEditor->DoModal() : 0;
    LogLine(eLogGeneral, u"RunCategoryEditor", u"Category editor ended with %d", nResult);
    // A missing editor gives 0 and so ends here like a cancelled one; past this point spEditor is
    // not null.
    if (nResult != 1)
        return nullptr;
    return spEditor->GetCategory();
}

CPaneMenuSection::CPaneMenuSection(CPanesWnd& panes, int nPane)
    : m_panes(panes), m_nPane(nPane), m_nMediaMask(PaneMediaTypes(panes, nPane))
{
}

int CPaneMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    CCategoryPaneBase* pPane = m_panes.GetPane(m_nPane);
    if (pPane && pPane->GetCategory().GetKind() != BROWSER_CATEGORY_EMPTY) {
        pPopup->AddItem(kPaneMenuEdit, Translate(u"Edit..."));
        pPopup->AddSeparator();
    }
    // The last remaining pane cannot be removed, so the entry is greyed at a count of 1.
    pPopup->AddItem(kPaneMenuRemove, Translate(u"Remove This Pane"), m_panes.GetPaneCount() < 2 ? kVXMenuDisabled : 0);
    pPopup->AddItem(kPaneMenuAddLeft, Translate(u"Add Pane To Left"));
    pPopup->AddItem(kPaneMenuAddRight, Translate(u"Add Pane To Right"));
    pPopup->AddSeparator();
    HVCommand options;
    options.code = kHVCViewOptions;
    (void)menu.AddCommand(pPopup, kMenuItemCommand, CWString(), options);
    LogLine(eLogGeneral, u"ContextMenus", u"Pane menu for pane %d of %d", m_nPane, m_panes.GetPaneCount());
    return 1;
}

int CPaneMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // The view options entry was added as a command under this data text, so it is told apart by
    // the text before the ids are looked at.
    if (chosen.m_strDataText == kMenuItemCommand)
        return ExecuteItem(chosen, menu);
    switch (chosen.m_nId) {
    case kPaneMenuRemove:
        if (m_panes.RemovePane(m_nPane))
            UpdatePanes();
        break;
    case kPaneMenuAddLeft:
    case kPaneMenuAddRight:
        if (std::unique_ptr<CBrowserCategory> spCategory = EditCategory(nullptr)) {
            (void)m_panes.AddPane(*spCategory, chosen.m_nId == kPaneMenuAddLeft ? m_nPane : m_nPane + 1);
            UpdatePanes();
        }
        break;
    case kPaneMenuEdit:
        // Adding before removing keeps the old pane when AddPane fails. Editing pane 1 inserts the
        // new one at 2, and removing 1 then moves it down to 1.
        if (CCategoryPaneBase* pPane = m_panes.GetPane(m_nPane))
            if (std::unique_ptr<CBrowserCategory> spCategory = EditCategory(&pPane->GetCategory())) {
                // The edited pane takes the old one's place.
                if (m_panes.AddPane(*spCategory, m_nPane + 1))
                    (void)m_panes.RemovePane(m_nPane);
                UpdatePanes();
            }
        break;
    default:
        break;
    }
    return 1;
}

std::unique_ptr<CBrowserCategory> CPaneMenuSection::EditCategory(const CBrowserCategory* pCategory) const
{
    return RunCategoryEditor(m_panes.GetDatabase(), pCategory, m_nMediaMask);
}

void CPaneMenuSection::UpdatePanes()
{
    (void)m_panes.UpdatePanes(-1, true, true, true);
}
