/*
 * Lists the files of a place and picks the columns from the place's display name. SetPlace applies
 * the columns without loading files; those come with Reload, which LoadFiles calls when the
 * options allow loading.
 */
#include "ui/main/views/WebMediaListCtrl.h"

#include <memory>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/framework/speciallists/PodcastFileListCtrl.h"
#include "ui/main/viewinfo/HVViewInfo.h"

CWString CWebMediaListCtrl::ChooseColumnPreset(const CWString& strDisplayName)
{
    // The first match wins, so a name holding both "Audio" and "Video" gets "Media Type: Audio".
    for (const char16_t* pszType : {u"Audio", u"Image", u"Video"}) {
        if (strDisplayName.Find(pszType) >= 0)
            return CWString(u"Media Type: ") + pszType;
    }
    return u"Default";
}

void CWebMediaListCtrl::SetPlace(CHVViewInfo* pPlace)
{
    m_pPlace = pPlace;
    CHVFactory* pFactory = GetFactory();
    if (!m_pPlace || !pFactory)
        return;
    const std::unique_ptr<CViewColumnArray> spColumns(pFactory->CreateListColumns(m_pLibrary));
    if (!spColumns)
        return;
    spColumns->BuildColumns(ChooseColumnPreset(m_pPlace->GetString(kViewInfoDisplayName)), false, 0);
    SetColumnSource(spColumns.get());
}

void CWebMediaListCtrl::Reload()
{
    StartFileInsertion(true, true);
    // Without a place the insertion is still opened and finished, with no files added in between.
    if (m_pPlace)
        m_pPlace->GetFiles(m_aFiles, nullptr, -1);
    FinishFileInsertion(true, -1, nullptr, nullptr, -2);
}

void CWebMediaListCtrl::LoadFiles(int /*nValue*/)
{
    if (m_options.m_bLoadingAllowed)
        Reload();
}

int CWebMediaListCtrl::AddFileMenuItems(IFileMenuSection& menu, const CMediaInfoArray& /*files*/, bool bSeparator)
{
    if (bSeparator)
        menu.AddSeparator();
    menu.AddCommand(kPodcastCmdDownload);
    return 1;
}
