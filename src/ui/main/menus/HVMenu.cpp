/*
 * Ties the items of a popup menu to the sections and commands behind them. While items are added,
 * the kit menu's stamp holds the index of the section at work, and a command item's value holds
 * the index of its record. TrackAt stores what the kit reports, and ExecuteChosen uses the stamp
 * to pick the section, or runs the command itself when no section matches. During tracking the kit
 * calls Populate and OnItemToggled, which find the section in the same way. Both lists only grow
 * while the menu lives, so an index once given out stays good.
 */
#include "ui/main/menus/HVMenu.h"

#include <utility>

#include "app/core/HVCore.h"
#include "app/core/RecentCommands.h"
#include "app/core/Router.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/frame/FrameServices.h"

namespace {

class CProgramMenuServices final : public IHVMenuServices {
public:
    // The product definition withholds no command of its own: every command is offered.
    bool IsCommandOffered(int, intptr_t) override { return true; }
    LRESULT SendCommand(const HVCommand& command) override { return SendHVCommand(command); }
    BOOL PostCommand(const HVCommand& command) override { return PostHVCommand(command); }
    // The text a handler gave the command while answering its query, else the resource file's,
    // with the keyboard shortcut when asked.
    CWString GetCommandText(int nCode, intptr_t nParam, bool bShowShortcut) override
    {
        // The shortcuts object, when there is one, answers alone. The router is asked by code
        // only, so its text takes no account of the parameter or of bShowShortcut.
        if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
            return pShortcuts->GetCommandText(nCode, nParam, bShowShortcut, true);
        const CHVRouter* pRouter = GetRouter();
        return pRouter ? pRouter->GetCommandText(nCode) : CWString();
    }
    CMRUCommandHelper* GetRecentCommands() override
    {
        CHVToolsCore* pTools = GetToolsCore();
        return pTools ? pTools->GetMRUCommandHelper() : nullptr;
    }
};

// Returns a reference to the pointer itself, so SetMenuServices can assign through it. Null means
// that the default is in use.
IHVMenuServices*& InstalledMenuServices()
{
    static IHVMenuServices* s_pServices = nullptr;
    return s_pServices;
}

// Sets the kit menu's tag for the items a section adds, and puts the old one back.
class CMenuTagScope {
public:
    // The old stamp is saved before the body overwrites it, so scopes nest: a section 2 that adds
    // a section 3 while it fills gets stamp 2 back for its remaining items.
    CMenuTagScope(VXMenuPopup& menu, int nTag) : m_menu(menu), m_nSaved(menu.stamp) { menu.stamp = nTag; }
    ~CMenuTagScope() { m_menu.stamp = m_nSaved; }
    CMenuTagScope(const CMenuTagScope&) = delete;
    CMenuTagScope& operator=(const CMenuTagScope&) = delete;

private:
    VXMenuPopup& m_menu;
    int m_nSaved;
};

} // namespace

IHVMenuServices& GetDefaultMenuServices()
{
    static CProgramMenuServices s_services;
    return s_services;
}

void SetMenuServices(IHVMenuServices* pServices)
{
    InstalledMenuServices() = pServices;
}

IHVMenuServices& GetMenuServices()
{
    // Read at each use, so a change takes effect at once, even for a menu that already exists.
    // Whoever installs an object must keep it alive until it is replaced.
    IHVMenuServices* pServices = InstalledMenuServices();
    return pServices ? *pServices : GetDefaultMenuServices();
}

// ---- VXCommandHandler

int VXCommandHandler::OnSubmenuOpening(VXMenuResult&, CHVMenu&)
{
    return 0;
}

int VXCommandHandler::OnItemClicked(VXMenuItem*, VXMenuItem*, CHVMenu&)
{
    return 0;
}

int VXCommandHandler::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    return ExecuteItem(chosen, menu);
}

int VXCommandHandler::IsAvailable()
{
    return 1;
}

int VXCommandHandler::ExecuteItem(VXMenuResult& chosen, CHVMenu& menu)
{
    // Goes to ExecuteCommandItem and not to ExecuteChosen, which would pick the same section again
    // and recurse without end.
    return menu.ExecuteCommandItem(chosen);
}

// ---- CHVMenu

CHVMenu::CHVMenu(int nCreateRoot, int nShowShortcutKeys, const VXWndRef& refOwner)
    : m_nShowShortcutKeys(nShowShortcutKeys)
{
    // Without a root, AddSection and AddCommand work only with a popup passed in, and TrackAt
    // shows nothing.
    if (nCreateRoot)
        m_pRootPopup = m_kitMenu.SetOwner(refOwner, this);
}

CHVMenu::~CHVMenu()
{
    // The kit's levels go first: nothing may call back into the sections while they go.
    m_kitMenu.handler = nullptr;
}

int CHVMenu::AddSection(const CWString& strCaption, std::unique_ptr<VXCommandHandler> spSection, VXMenuLevel* pPopup)
{
    m_threadChecker.Check();
    if (!spSection || !spSection->IsAvailable())
        return 0;
    if (!pPopup)
        pPopup = m_pRootPopup;
    if (!pPopup)
        return 0;
    // The count before push_back is the index the new section will get: with two sections held,
    // its items are stamped 2.
    CMenuTagScope tag(m_kitMenu, GetSectionCount());
    if (!strCaption.IsEmpty())
        pPopup->AddSubmenu(strCaption, -1, false, 0, CWString(kMenuDynamicFillMarker));
    // The plain pointer is taken before the move empties spSection.
    VXCommandHandler* pSection = spSection.get();
    // Stored before Fill runs, so the stamp already leads to this section, and sections that Fill
    // adds get the indexes after it.
    m_aspSections.push_back(std::move(spSection));
    // With a caption nothing is filled yet; the marker on the submenu makes OnDynamicSubmenu call
    // Fill when it opens.
    return strCaption.IsEmpty() ? pSection->Fill(pPopup, *this) : 1;
}

int CHVMenu::AddCommand(VXMenuLevel* pPopup, const char16_t* pszDataText, const CWString& strText,
                        const HVCommand& command)
{
    m_threadChecker.Check();
    IHVMenuServices& services = GetMenuServices();
    if (!services.IsCommandOffered(command.code, command.param))
        return 0;
    if (!pPopup)
        pPopup = m_pRootPopup;
    if (!pPopup)
        return 0;
    // Sent, not posted, because the answer decides the item's flags.
    LRESULT nAnswer = services.SendCommand(MakeQueryCommand(command));
    // An answer of -1 has all its bits set and would show the item as checked; it is taken as
    // enabled and unchecked instead.
    if (nAnswer == -1)
        nAnswer = kHVQueryEnabled;
    const bool bDisabled = (nAnswer & kHVQueryEnabled) == 0;
    const bool bChecked = (nAnswer & kHVQueryChecked) != 0;
    // Asked after the query, since a handler may supply the command's text while it answers.
    const CWString strItemText = strText.IsEmpty()
                                     ? services.GetCommandText(command.code, command.param, m_nShowShortcutKeys != 0)
                                     : strText;
    // The value is the base plus the record's index, so the first command gets 0x48560000 and the
    // third 0x48560002. It must be computed before the record is added.
    const int nValue = c_nCommandValueBase + static_cast<int>(m_aspCommands.size());
    // The menu keeps its own copy, so the caller's command need not outlive this call.
    m_aspCommands.push_back(std::make_unique<HVCommand>(command));
    const DWORD dwFlags = (bDisabled ? kVXMenuDisabled : 0) | (bChecked ? kVXMenuChecked : 0);
    VXMenuItem* pItem = pPopup->AddItem(-1, strItemText, dwFlags, nValue,
                                        pszDataText ? CWString(pszDataText) : CWString());
    if (pItem && bDisabled)
        pItem->tooltip = services.GetDisabledReason(command.code, command.param);
    return 1;
}

int CHVMenu::TrackAt(int nExecute, const VXRect& rcScreen)
{
    m_threadChecker.Check();
    m_chosen.Reset();
    // With -1 no section matches, so when there is no root to track, an earlier choice cannot
    // reach its section again.
    m_chosen.m_nStamp = -1;
    if (m_pRootPopup) {
        VXMenuResult result;
        m_kitMenu.Track(result, rcScreen);
        m_chosen = result;
        // The kit lets go of its levels when tracking ends.
        m_pRootPopup = m_kitMenu.GetRoot();
    }
    return nExecute ? ExecuteChosen() : 1;
}

int CHVMenu::TrackAtPoint(int nExecute, int x, int y)
{
    // The point is passed as an empty rectangle with both corners at x, y.
    return TrackAt(nExecute, VXRect(x, y, x, y));
}

int CHVMenu::ExecuteChosen()
{
    m_threadChecker.Check();
    // A section gets its command items too, and may treat them differently by overriding Execute.
    // Only items stamped outside the list go straight to the default execution.
    if (VXCommandHandler* pSection = GetSection(m_chosen.m_nStamp))
        return pSection->Execute(m_chosen, *this);
    return ExecuteCommandItem(m_chosen);
}

int CHVMenu::ExecuteCommandItem(const VXMenuResult& chosen)
{
    const int nLevels = chosen.m_anValues.GetCount();
    // AddCommand gives its items the id -1, so a choice with another id, or no choice at all, runs
    // nothing and returns 0.
    if (nLevels == 0 || chosen.m_nId != -1)
        return 0;
    // The last value belongs to the chosen item itself; those before it come from the submenus
    // that lead to it.
    const HVCommand* pCommand = FindCommand(chosen.m_anValues[nLevels - 1]);
    if (!pCommand)
        return 0;
    IHVMenuServices& services = GetMenuServices();
    if (m_nRecordRecent) {
        if (CMRUCommandHelper* pRecent = services.GetRecentCommands()) {
            CWString strText;
            // Joins the captions along the path: "View" and "Sort" become "View > Sort".
            for (int i = 0; i < chosen.m_astrTexts.GetCount(); ++i) {
                if (i > 0)
                    strText += kRecentCommandSeparator;
                strText += chosen.m_astrTexts[i];
            }
            pRecent->Add(SHVRecentCommand{strText, pCommand->code, pCommand->param});
        }
    }
    // Sending returns after the handler has finished, posting returns before it starts. Any data
    // text other than the exact marker means sending.
    if (chosen.m_strDataText == kMenuItemPost)
        (void)services.PostCommand(*pCommand);
    else
        (void)services.SendCommand(*pCommand);
    return 1;
}

int CHVMenu::OnDynamicSubmenu(VXMenuResult& record)
{
    VXCommandHandler* pSection = GetSection(record.m_nStamp);
    if (!pSection)
        return 1;
    // The scope in AddSection ended long ago, so the stamp is set again for the items added now;
    // without it they would not lead back to their section.
    CMenuTagScope tag(m_kitMenu, record.m_nStamp);
    // The marker singles out the submenu that AddSection made, whose whole content comes from
    // Fill. A submenu that the section added itself is handled by OnSubmenuOpening.
    if (record.m_strDataText == kMenuDynamicFillMarker)
        (void)pSection->Fill(static_cast<VXMenuLevel*>(record.m_pLevel), *this);
    else
        (void)pSection->OnSubmenuOpening(record, *this);
    return 1;
}

int CHVMenu::OnItemNotify(VXMenuItem* pItem)
{
    // A null item, or one whose stamp fits no section, is passed over.
    if (VXCommandHandler* pSection = pItem ? GetSection(pItem->stamp) : nullptr)
        (void)pSection->OnItemClicked(pItem, pItem, *this);
    return 1;
}

const HVCommand* CHVMenu::FindCommand(int nValue) const
{
    // Subtracted in 64 bits, because a large negative value less the base would overflow an int. A
    // section's own value such as 5 gives a negative index and so no command.
    const int64_t nIndex = static_cast<int64_t>(nValue) - c_nCommandValueBase;
    if (nIndex < 0 || nIndex >= static_cast<int64_t>(m_aspCommands.size()))
        return nullptr;
    return m_aspCommands[static_cast<size_t>(nIndex)].get();
}

VXCommandHandler* CHVMenu::GetSection(int nIndex) const
{
    // Also turns away the -1 that TrackAt sets.
    if (nIndex < 0 || nIndex >= GetSectionCount())
        return nullptr;
    return m_aspSections[static_cast<size_t>(nIndex)].get();
}

void CHVMenu::Populate(VXMenuResult& result)
{
    // The kit fills the record from the submenu's own item, all but its tag.
    auto* pLevel = static_cast<VXMenuLevel*>(result.m_pLevel);
    // A level without a parent item was not opened from a submenu item, so it has no stamp to go
    // by.
    if (!pLevel || !pLevel->parentItem)
        return;
    // Must be set before the call below, which picks the section by it.
    result.m_nStamp = pLevel->parentItem->stamp;
    (void)OnDynamicSubmenu(result);
}

void CHVMenu::OnItemToggled(VXMenuItem* pItem)
{
    (void)OnItemNotify(pItem);
}
