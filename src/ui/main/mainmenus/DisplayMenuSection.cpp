/*
 * Builds the menu of a player bar's display and carries out the chosen item. Fill reads the bar's
 * state to decide which items appear and which are checked, and Execute reads it again to flip a
 * switch. The menu reaches the program through InstallDisplayMenu, which registers a maker with
 * the factory. The section keeps only a pointer to the bar, so all state stays there.
 */
#include "ui/main/mainmenus/DisplayMenuSection.h"

#include <memory>

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "playback/dialogs/PlayerTemplateDlg.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionAdapter.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

namespace {

// Both editions offer the display's switches; a program without a flavor keeps them too.
bool ShowsDisplayOptions()
{
    CHVFlavor* pFlavor = GetFlavor();
    return !pFlavor || pFlavor->ShowSpectrumAnalyzerItem() != 0;
}

DWORD CheckedIf(int bOn)
{
    return bOn ? kVXMenuChecked : 0;
}

} // namespace

int CDisplayMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    // The tag item depends on the zone's state, while Send To and Locate depend on there being a
    // playing file; the two are tested separately.
    if (m_pBar->GetZoneState() != eEngineStopped)
        pPopup->AddItem(eDisplayMenuTag, Translate(u"Tag"), 0);
    if (CMediaFile* pFile = m_pBar->GetNowPlayingFile(false)) {
        const CMediaInfoArray files = CMediaInfoArray::ConstructFromFile(pFile);
        (void)menu.AddSection(Translate(u"Send To"),
                              std::make_unique<CSendToMenuSection>(&files, nullptr, false, eSendToMenuDestinations),
                              pPopup);
        (void)menu.AddSection(Translate(u"Locate"), std::make_unique<CLocateFileMenuSection>(files, false), pPopup);
    }
    pPopup->AddSeparator();
    if (ShowsDisplayOptions()) {
        pPopup->AddItem(eDisplayMenuSpectrum, Translate(u"Show Spectrum Analyzer"),
                        CheckedIf(m_pBar->GetShowVisualizations()));
        pPopup->AddItem(eDisplayMenuRatings, Translate(u"Show Ratings"), CheckedIf(m_pBar->GetShowRatings()));
        pPopup->AddItem(eDisplayMenuAlternateText, Translate(u"Show Alternate Display Text"),
                        CheckedIf(m_pBar->GetAlternateDisplay()));
        pPopup->AddItem(eDisplayMenuCustomize, Translate(u"Customize Display..."), 0);
    }
    return 1;
}

// Returns 1 for each identifier, including those it does not know.
int CDisplayMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    switch (chosen.m_nId) {
    case eDisplayMenuCustomize: {
        // The bar reads the templates again once the menu is done.
        CDisplayTemplateDlg dialog;
        (void)dialog.DoModal();
        break;
    }
    case eDisplayMenuTag:
        ShowPlayingFileProperties();
        break;
    case eDisplayMenuSpectrum:
        // Comparing with 0 flips the switch: 0 becomes 1, and any other value becomes 0.
        m_pBar->SetShowVisualizations(m_pBar->GetShowVisualizations() == 0);
        break;
    case eDisplayMenuRatings:
        m_pBar->SetShowRatings(m_pBar->GetShowRatings() == 0);
        break;
    case eDisplayMenuAlternateText:
        m_pBar->SetAlternateDisplay(m_pBar->GetAlternateDisplay() == 0);
        break;
    default:
        break;
    }
    return 1;
}

// The file of the bar's own zone, which is the current zone unless the bar shows another.
void CDisplayMenuSection::ShowPlayingFileProperties()
{
    CMediaFile* pFile = m_pBar->GetNowPlayingFile(false);
    // Playback may have ended since the menu was filled, so the file is fetched again and may be
    // null.
    if (!pFile)
        return;
    CMediaInfoArray files = CMediaInfoArray::ConstructFromFile(pFile);
    HVCommand command;
    command.code = HVC_PROPERTIES;
    // The command carries the address of a local array, valid only until this method returns, so a
    // receiver must not keep it.
    command.param = reinterpret_cast<intptr_t>(&files);
    (void)GetMenuServices().SendCommand(command);
}

void InstallDisplayMenu()
{
    SHVFactoryMakers makers;
    // The maker gets the display as an interface; one that is not a CPlayerBarWnd yields no
    // section.
    makers.fnDisplayMenu = [](IHVClassicalModeDisplay* pDisplay) -> std::unique_ptr<CHVMenuSection> {
        auto* pBar = dynamic_cast<CPlayerBarWnd*>(pDisplay);
        if (!pBar)
            return nullptr;
        // The factory expects a CHVMenuSection, so the command handler is wrapped in an adapter
        // that owns it.
        return std::make_unique<CFullMenuSection>(std::make_unique<CDisplayMenuSection>(pBar));
    };
    InstallFactoryMakers(std::move(makers));
}
