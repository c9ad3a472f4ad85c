/*
 * Fills the popup menus of the burner and handheld start pages and carries out the chosen item. In
 * both sections Fill adds items under ids and Execute acts on the id that comes back, testing for
 * the writer or device itself instead of relying on what Fill greyed. The burn section looks its
 * writer up once, in its constructor, and keeps the plain pointer, so the entry has to outlive the
 * section; the handheld section asks the device service anew in each call. A naming choice runs
 * from the template tables to the writer and from there into the settings.
 */
#include "ui/main/jobpages/JobPageMenuSections.h"

#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/main/handlers/HelpCommandHandler.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/jobpages/StartPages.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// The lookup is a local static, built on first use, so it can be installed at whatever point of
// start-up without depending on the order in which globals are constructed.
FBurnWriterLookup& WriterLookup()
{
    static FBurnWriterLookup s_fnLookup;
    return s_fnLookup;
}

// One row of a naming submenu. The template is both what the writer is given when the row is
// chosen and what its current template is compared with for the check mark.
struct SNamingTemplate {
    int nId;
    const char16_t* pszText;
    const char16_t* pszTemplate;
};

// The ids carry meaning: Execute sends 1003 to 1015 to ChooseNaming, which takes those below
// eBurnMenuFileFirst (1011) as folder rows. A new row here needs an id that keeps to both limits.
constexpr SNamingTemplate kFolderNaming[] = {
    {1003, u"None", u"$NO_FOLDERS$"},
    {1004, u"Artist/Album", u"[Artist]\\[Album]"},
    {1005, u"Artist", u"[Artist]"},
    {1006, u"Album", u"[Album]"},
    {1007, u"Artist - Album", u"[Artist] - [Album]"},
    {1008, u"Genre/Artist/Album", u"[Genre]\\[Artist]\\[Album]"},
    {1009, u"Same as Original", u"$ORIGINAL_FOLDERNAME$"},
    {eBurnMenuFolderCustom, u"Custom...", u"$CUSTOM_FOLDERNAME$"},
};

// In menu order, which is not the order of the ids.
constexpr SNamingTemplate kFileNaming[] = {
    {1011, u"Track Name", u"[Name]"},
    {1013, u"Track Number - Track Name", u"[Track #] - [Name]"},
    {1012, u"Artist - Track Name", u"[Artist] - [Name]"},
    {1014, u"Same as Original", u"$ORIGINAL_FILENAME$"},
    {eBurnMenuFileCustom, u"Custom...", u"$CUSTOM_FILENAME$"},
};

constexpr int kBurnHelpCode = 6;

// The two tables share no id, so the order of the searches does not matter. Together they cover
// 1003 to 1015 without a gap; null comes back for an id outside that range.
const SNamingTemplate* FindNaming(int nId)
{
    for (const SNamingTemplate& naming : kFolderNaming)
        if (naming.nId == nId)
            return &naming;
    for (const SNamingTemplate& naming : kFileNaming)
        if (naming.nId == nId)
            return &naming;
    return nullptr;
}

// Adds the rows from pBegin up to but not including pEnd. The row whose template equals strCurrent
// is checked; when the writer holds a template that is in no row, none is.
void AddNamingSubmenu(VXMenuLevel* pPopup, const char16_t* pszCaption, const SNamingTemplate* pBegin,
                      const SNamingTemplate* pEnd, const CWString& strCurrent)
{
    VXMenuLevel* pSubmenu = pPopup->AddSubmenu(Translate(pszCaption));
    if (!pSubmenu)
        return;
    for (const SNamingTemplate* pNaming = pBegin; pNaming != pEnd; ++pNaming)
        pSubmenu->AddItem(pNaming->nId, Translate(pNaming->pszText),
                          strCurrent == pNaming->pszTemplate ? kVXMenuChecked : 0);
}

} // namespace

void SetBurnWriterLookup(FBurnWriterLookup fnLookup)
{
    // This affects later lookups only: a CBurnMenuSection that already exists keeps the writer it
    // found.
    WriterLookup() = std::move(fnLookup);
}

IBurnWriterEntry* FindBurnWriter(const CWString& strDrive)
{
    // Calling an empty std::function throws, so the lookup is tested before it is used.
    return WriterLookup() ? WriterLookup()(strDrive) : nullptr;
}

// ---- CBurnMenuSection

CBurnMenuSection::CBurnMenuSection(CActionWindowPageStartBurner& page, bool bDetails)
    : m_page(page), m_bDetails(bDetails), m_pWriter(FindBurnWriter(page.GetDrive()))
{
}

int CBurnMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    const DWORD dwWriter = m_pWriter ? 0 : kVXMenuDisabled;
    // Without a writer this is 0, the same value as for an audio CD, so the format tests below
    // check m_pWriter as well.
    const int nFormat = m_pWriter ? m_pWriter->GetDiscFormat() : 0;
    pPopup->AddItem(eBurnMenuSettings, Translate(u"Burn Settings..."), dwWriter);
    // These two stay enabled without a writer, because Execute serves them through the page and
    // the drive's view.
    if (m_bDetails) {
        pPopup->AddItem(eBurnMenuDetails, Translate(u"Details"));
        pPopup->AddItem(eBurnMenuBurn, Translate(u"Burn"));
        pPopup->AddSeparator();
    }
    pPopup->AddItem(eBurnMenuClearList, Translate(u"Clear List"), dwWriter);
    pPopup->AddSeparator();
    pPopup->AddItem(eBurnMenuErase, Translate(u"Erase RW Disc"),
                    m_pWriter && m_pWriter->IsDiscErasable() ? 0 : kVXMenuDisabled);
    pPopup->AddItem(eBurnMenuCloseDisc, Translate(u"Close Disc"), m_pWriter && nFormat != 0 ? 0 : kVXMenuDisabled);
    pPopup->AddItem(eBurnMenuLabels, Translate(u"Create Disc Labels"), dwWriter);
    // CD-Text and Close Disc exclude each other: format 0 enables this item and greys Close Disc,
    // while format 1 does the reverse and also brings the naming items.
    pPopup->AddItem(eBurnMenuCDText, Translate(u"Edit CD-Text"), m_pWriter && nFormat == 0 ? 0 : kVXMenuDisabled);
    if (m_pWriter && nFormat != 0)
        FillNaming(pPopup);
    pPopup->AddSeparator();
    pPopup->AddItem(eBurnMenuHelp, Translate(u"Help..."));
    LogLine(eLogGeneral, u"ContextMenus", u"Burn menu for %s with %d items", m_page.GetDrive(), pPopup->GetCount());
    return 1;
}

// Needs a writer, as it uses m_pWriter untested; Fill calls it only with one, and only for a data
// format.
void CBurnMenuSection::FillNaming(VXMenuLevel* pPopup)
{
    pPopup->AddSeparator();
    if (m_pWriter->GetDiscFormat() == 1) {
        pPopup->AddItem(eBurnMenuTranscoding, Translate(u"MP3/WMA Transcoding Options..."));
        pPopup->AddSeparator();
    }
    AddNamingSubmenu(pPopup, u"CD/DVD Folder Naming", std::begin(kFolderNaming), std::end(kFolderNaming),
                     m_pWriter->GetFolderTemplate());
    AddNamingSubmenu(pPopup, u"CD/DVD File Naming", std::begin(kFileNaming), std::end(kFileNaming),
                     m_pWriter->GetFileTemplate());
    pPopup->AddItem(eBurnMenuSaveStructure, Translate(u"Save Folder Structure..."));
    pPopup->AddItem(eBurnMenuLoadStructure, Translate(u"Load Folder Structure..."));
}

// The order of the tests matters. Details, Burn, Help and the transcoding options come first
// because they work without a writer; the null test then ends the call for the rest, so that
// ChooseNaming and the switch can use m_pWriter freely. The result is 1 on each path, even for an
// id that nothing handles.
int CBurnMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    const int nId = chosen.m_nId;
    if (nId == eBurnMenuDetails)
        ShowJobDetailsView(eViewKindDisc, m_page.GetDrive());
    else if (nId == eBurnMenuBurn)
        m_page.Burn();
    else if (nId == eBurnMenuHelp)
        GetProgramHandlerServices().OpenHelpTopic(GetHelpTopicPage(kBurnHelpCode));
    else if (nId == eBurnMenuTranscoding) {
        // The transcoding dialog belongs to the burn service, not to the writer entry, so this is
        // the pointer to test. Whether the user pressed OK makes no difference here.
        if (IBurnJobs* pBurns = JobServices().pBurns)
            (void)pBurns->ShowTranscodingOptions(m_page.GetHwnd());
    } else if (!m_pWriter)
        return 1;
    else if (nId >= eBurnMenuFolderFirst && nId <= eBurnMenuFileCustom)
        ChooseNaming(nId);
    else {
        switch (nId) {
        case eBurnMenuSettings:
            m_pWriter->ShowOptions();
            break;
        case eBurnMenuErase:
            m_pWriter->EraseDisc();
            break;
        case eBurnMenuLabels:
            ShowJobDetailsView(eViewKindDisc, m_page.GetDrive());
            m_pWriter->CreateDiscLabels();
            break;
        case eBurnMenuCDText:
            m_pWriter->EditCDText();
            break;
        case eBurnMenuSaveStructure:
            m_pWriter->SaveFolderStructure();
            break;
        case eBurnMenuLoadStructure:
            m_pWriter->LoadFolderStructure();
            break;
        case eBurnMenuCloseDisc:
            m_pWriter->CloseDisc();
            break;
        case eBurnMenuClearList:
            m_pWriter->ClearList();
            break;
        default:
            break;
        }
    }
    return 1;
}

// Applies a naming row as a trial: the template is set first, since ApplyNaming works from the
// templates the writer holds, and both are put back when it reports a cancel.
void CBurnMenuSection::ChooseNaming(int nId)
{
    const SNamingTemplate* pNaming = FindNaming(nId);
    if (!pNaming)
        return;
    // Both templates are copied before either changes, so a cancel restores the pair without
    // having to know which one was touched.
    const CWString strOldFolder = m_pWriter->GetFolderTemplate();
    const CWString strOldFile = m_pWriter->GetFileTemplate();
    // For example 1008 is below 1011 and sets the folder template, while 1013 sets the file
    // template.
    const bool bFolder = nId < eBurnMenuFileFirst;
    if (bFolder)
        m_pWriter->SetFolderTemplate(pNaming->pszTemplate);
    else
        m_pWriter->SetFileTemplate(pNaming->pszTemplate);
    const bool bCustomFolder = nId == eBurnMenuFolderCustom;
    // Id 1010 passes true and true, 1015 passes false and true, and a ready-made row such as 1005
    // passes false twice.
    if (!m_pWriter->ApplyNaming(bCustomFolder, bCustomFolder || nId == eBurnMenuFileCustom)) {
        m_pWriter->SetFolderTemplate(strOldFolder);
        m_pWriter->SetFileTemplate(strOldFile);
    }
    // Runs after a cancel too. The values are read back from the writer, so the settings get what
    // it holds now: the new templates or the restored ones. A key that cannot be opened or written
    // leaves the choice in the writer alone.
    CSettingsKey key;
    if (OpenSettingsKey(kCDWriterSettings, key, kSettingsCreate)) {
        (void)key.WriteString(u"Folder Template", m_pWriter->GetFolderTemplate());
        (void)key.WriteString(u"Filename Template", m_pWriter->GetFileTemplate());
    }
}

// ---- CHandheldPageMenuSection

int CHandheldPageMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    IDeviceJobs* pDevices = JobServices().pDevices;
    const CWString& strKey = m_page.GetDeviceKey();
    pPopup->AddItem(eHandheldMenuDetails, Translate(u"Details"));
    // A device with sync settings gets the recheck in place of clearing the list. A missing device
    // falls to Clear List, which Execute then ignores.
    if (pDevices && pDevices->DeviceExists(strKey) && pDevices->HasSyncSettings(strKey))
        pPopup->AddItem(eHandheldMenuRecheckSync, Translate(u"Recheck Sync"));
    else
        pPopup->AddItem(eHandheldMenuClearList, Translate(u"Clear List"));
    pPopup->AddSeparator();
    pPopup->AddItem(eHandheldMenuOptions, Translate(u"Options..."));
    pPopup->AddSeparator();
    pPopup->AddItem(eHandheldMenuTransfer, Translate(u"Transfer"));
    return 1;
}

int CHandheldPageMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IDeviceJobs* pDevices = JobServices().pDevices;
    const CWString& strKey = m_page.GetDeviceKey();
    // Asked again here because the device may have gone while the menu was open. Clearing,
    // rechecking and the options then do nothing, while Details and Transfer do not depend on this
    // flag.
    const bool bDevice = pDevices && pDevices->DeviceExists(strKey);
    // These ids overlap with those of the burn menu: 1000 is Details here but Burn Settings there.
    // A result must therefore go to the section that filled the popup.
    switch (chosen.m_nId) {
    case eHandheldMenuDetails:
        ShowJobDetailsView(eViewKindHandheld, strKey);
        break;
    case eHandheldMenuClearList:
        if (bDevice)
            pDevices->ResetQueues(strKey);
        break;
    case eHandheldMenuRecheckSync:
        if (bDevice)
            pDevices->RecheckSync(strKey);
        break;
    case eHandheldMenuOptions:
        if (bDevice)
            pDevices->ShowOptions(strKey);
        break;
    case eHandheldMenuTransfer:
        m_page.Transfer();
        break;
    default:
        break;
    }
    return 1;
}
