#include "ui/main/explorer/DiscViewHeaderWnd.h"

#include "app/core/Flavor.h"
#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/headers/HVBarWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kDiscNone = 0;
constexpr int kDiscAudio = 1;
constexpr int kDiscDvd = 2;
constexpr int kDiscData = 4;
constexpr int kDiscBlank = 5;

// The value every file shares, or the "multiple" text; bAllEmpty when no file has one.
CWString CommonValue(CMediaInfoArray& files, const char16_t* pszField, const CWString& strMultiple,
                     bool* pbAllEmpty = nullptr)
{
    CWString strCommon;
    bool bAllEmpty = true;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        const CWString strValue = pFile ? pFile->GetString(pszField) : CWString();
        bAllEmpty = bAllEmpty && strValue.IsEmpty();
        if (i == 0)
            strCommon = strValue;
        else if (strValue != strCommon)
            strCommon = strMultiple;
    }
    if (pbAllEmpty)
        *pbAllEmpty = bAllEmpty;
    return strCommon;
}

bool AllAudio(CMediaInfoArray& files)
{
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile || pFile->GetString(u"Media Type") != u"Audio")
            return false;
    }
    return true;
}

} // namespace

SDiscHeaderTexts MakeDiscHeaderTexts(int nDiscType, CMediaInfoArray& files, const CWString& strPlaceName)
{
    SDiscHeaderTexts texts;
    texts.strTitle = strPlaceName;
    CWString strCount = FormatCount(files.GetCount(), u"File", u"s");
    strCount.MakeLower();
    if (nDiscType == kDiscNone) {
        texts.strTitle = Translate(u"No CD in drive");
        if (GetFlavorOrBase().ShowInsertCDHint() == 1)
            texts.strText = Translate(u"Insert a CD and press F5");
    } else if (nDiscType == kDiscBlank) {
        texts.strTitle = Translate(u"Blank CD");
    } else if ((nDiscType != kDiscAudio && nDiscType != kDiscDvd && nDiscType != kDiscData) ||
               (nDiscType == kDiscData && !AllAudio(files)) || files.GetCount() == 0) {
        texts.strText = strCount;
    } else {
        bool bNoAlbum = false;
        const CWString strAlbum = CommonValue(files, u"Album", Translate(u"Multiple Albums"), &bNoAlbum);
        texts.strTitle = bNoAlbum ? CommonValue(files, u"Name", Translate(u"Multiple Names")) : strAlbum;
        texts.strText = Translate(u"by ") + CommonValue(files, u"Artist", u"Multiple Artists");
        texts.strDescription = CWString::FormatNew(Translate(u"%s\r\nGenre: %s\r\nReleased: %s").GetString(), strCount,
                                                   CommonValue(files, u"Genre", Translate(u"Multiple Genres")),
                                                   CommonValue(files, u"Date", Translate(u"Multiple Years")));
    }
    if (nDiscType == kDiscAudio || nDiscType == kDiscData) {
        texts.bEditInfo = true;
        texts.strRip = Translate(u"Rip Tracks");
    } else if (nDiscType == kDiscDvd) {
        texts.strRip = Translate(u"Rip Disc");
    }
    return texts;
}

CDiscViewHeaderWnd::CDiscViewHeaderWnd(std::function<int()> fnDiscType) : m_fnDiscType(std::move(fnDiscType))
{
    m_nExpanded = 1;
    m_nShowDescription = 1;
}

void CDiscViewHeaderWnd::RemoveButtons()
{
    for (CSkinButtonItem** ppButton : {&m_pPlay, &m_pRip, &m_pEdit}) {
        if (*ppButton)
            RemoveItemChild(*ppButton);
        *ppButton = nullptr;
    }
}

int CDiscViewHeaderWnd::InternalUpdateUI(int)
{
    CLogScope scope(eLogGeneral, u"CDiscViewHeaderWnd::InternalUpdateUI");
    RemoveButtons();
    if (!GetViewInfo())
        return 1;
    CMediaInfoArray files;
    if (CZNFileListCtrl* pList = GetListWnd())
        files = pList->GetShownFiles();
    m_texts = MakeDiscHeaderTexts(m_fnDiscType ? m_fnDiscType() : kDiscNone, files, GetViewInfo()->GetDisplayName());
    if (CHVBarWnd* pTitle = GetTitleBar()) {
        pTitle->ClearItems();
        pTitle->AddItem(u"Title", m_texts.strTitle, 0, GetViewInfo()->HasMenu(1) != 0);
        pTitle->MarkForLayout();
    }
    if (CSkinTextItem* pText = GetTextItem())
        pText->SetString(u"Text", m_texts.strText);
    if (CEditCtrlEx* pDescription = GetDescriptionBox())
        pDescription->SetText(m_texts.strDescription, CWString(), FALSE);
    AddImageItem(m_pPlay, Translate(u"Play"), u"Frame", u"Button");
    if (m_texts.bEditInfo)
        AddImageItem(m_pEdit, Translate(u"Edit Disc Information"), u"Frame", u"Button");
    if (m_texts.strRip.IsNotEmpty())
        AddImageItem(m_pRip, m_texts.strRip, u"Frame", u"Button");
    return 1;
}

int CDiscViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    apLeft = {m_pPlay, m_pRip, m_pEdit};
    return 1;
}

void CDiscViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == m_pPlay) {
        PlayHeaderFiles();
        return;
    }
    if (pItem && pItem == m_pRip) {
        PostHVCommandArgs(kDiscHeaderRipCommand, 0);
        return;
    }
    if (pItem && pItem == m_pEdit) {
        PostHVCommandArgs(kDiscHeaderInfoCommand, 0);
        return;
    }
    CViewHeaderWnd::OnItemClicked(nIndex, pItem);
}
