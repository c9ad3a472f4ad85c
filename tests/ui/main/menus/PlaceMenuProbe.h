#pragma once
// A place's menu as entries: stand-in sections for the files and view sections (each one item
// naming what it was asked for) and the menu's top level read back as texts.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "system/commands/HVCommand.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/viewinfo/HVViewInfo.h"

class CProbeSection final : public VXCommandHandler {
public:
    explicit CProbeSection(std::u16string strText) : m_strText(std::move(strText)) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu&) override
    {
        pPopup->AddItem(0, CWString(m_strText));
        return 1;
    }

private:
    std::u16string m_strText;
};

// "Files <section mode> <option>" and "View Style" items for the two sections.
inline void InstallPlaceSectionProbes()
{
    SMenuSectionMakers makers;
    makers.fnViewFiles = [](CHVViewInfo&, int nSectionMode, int nOption) {
        return std::make_unique<CProbeSection>(
            std::u16string(CWString::FormatNew(u"Files %d %d", nSectionMode, nOption).View()));
    };
    makers.fnViewStyle = [](const VXWndRef&, CHVViewInfo&) { return std::make_unique<CProbeSection>(u"View Style"); };
    InstallMenuSectionMakers(std::move(makers));
}

// The top level of the place's menu: "-" for a separator, a command's code, else the text.
inline std::vector<std::string> PlaceMenuEntries(CHVViewInfo& place, int nMode)
{
    CHVMenu menu(1, 0, VXWndRef());
    (void)place.FillMenu(menu, nullptr, nMode, VXWndRef());
    std::vector<std::string> aEntries;
    for (const auto& spItem : menu.GetRootPopup()->items) {
        const HVCommand* pCommand = menu.FindCommand(spItem->value);
        aEntries.push_back((spItem->flags & kVXMenuSeparator) ? "-"
                           : pCommand                         ? std::to_string(pCommand->code)
                                                              : spItem->text.ToUtf8());
    }
    return aEntries;
}
