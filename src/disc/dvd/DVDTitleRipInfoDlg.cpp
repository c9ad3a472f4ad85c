/*
 * Lets the user choose title, audio track and clip length for a DVD transfer. EditDVDRipInfo loads
 * the rip information into a local object, scanning the disc when there is none, and hands it to
 * the dialog by reference. The dialog's handlers write each choice straight into that object, and
 * the audio list is rebuilt from it whenever the title changes. Only OK copies the object back
 * into the library entry.
 */
#include "disc/dvd/DVDTitleRipInfoDlg.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "system/files/DVDPaths.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

// A missing control gives 0 and not an error, so a CB_GETCURSEL sent through here then reads as
// the first entry.
LRESULT DVDItemMessage(const CWnd& dialog, int nId, UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0)
{
    const CWnd* pItem = dialog.GetDlgItem(nId);
    return pItem ? pItem->SendMessage(nMessage, wParam, lParam) : 0;
}

void AddLine(const CWnd& dialog, int nId, const CWString& strText)
{
    (void)DVDItemMessage(dialog, nId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
}

} // namespace

CDVDTitleRipInfoDlg::CDVDTitleRipInfoDlg(CDVDRipInfo& info, CWnd* pParentWnd)
    : CDialog(kDVDTitleRipInfoDlgId, pParentWnd), m_info(info)
{
}

BOOL CDVDTitleRipInfoDlg::OnInitDialog()
{
    // The base class goes first, since the lines below send messages to the dialog's controls.
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {IDOK, IDCANCEL, kDVDClipBoxId});
    for (const CDVDRipTitle& title : m_info.Titles)
        AddLine(*this, kDVDTitleListId, m_info.GetTitleText(title, false));
    // With no title selected (-1) the list shows the first one, but the rip information is left as
    // it is.
    const int nSelected = m_info.GetSelectedTitle();
    (void)DVDItemMessage(*this, kDVDTitleListId, CB_SETCURSEL, static_cast<WPARAM>(nSelected < 0 ? 0 : nSelected));
    FillAudioList();
    // The stored setting replaces the clip length that came with the rip information, so the box
    // shows the user's last choice and not the disc's.
    m_info.ClipSeconds = CDVDRipInfo::ReadClipSetting();
    (void)DVDItemMessage(*this, kDVDClipBoxId, BM_SETCHECK, m_info.ClipSeconds > 0 ? BST_CHECKED : BST_UNCHECKED);
    LogLine(eLogGeneral, u"CDVDTitleRipInfoDlg::OnInitDialog", u"Title %d of %d, audio %d of %d",
            static_cast<int>(DVDItemMessage(*this, kDVDTitleListId, CB_GETCURSEL)) + 1,
            static_cast<int>(m_info.Titles.size()),
            static_cast<int>(DVDItemMessage(*this, kDVDAudioListId, CB_GETCURSEL)) + 1,
            static_cast<int>(DVDItemMessage(*this, kDVDAudioListId, CB_GETCOUNT)));
    return TRUE;
}

void CDVDTitleRipInfoDlg::FillAudioList()
{
    (void)DVDItemMessage(*this, kDVDAudioListId, CB_RESETCONTENT);
    // Works from the title marked in the rip information, not from the list's selection, so
    // callers must update the marks first.
    const int nSelected = m_info.GetSelectedTitle();
    if (nSelected < 0) {
        // No title is marked: the first title's tracks are listed, matching the entry OnInitDialog
        // shows, and an empty title list leaves the audio list empty.
        if (!m_info.Titles.empty())
            for (int a = 0; a < m_info.Titles[0].AudioStreamList.GetSize(); ++a)
                AddLine(*this, kDVDAudioListId, m_info.Titles[0].AudioStreamList[a]);
        (void)DVDItemMessage(*this, kDVDAudioListId, CB_SETCURSEL, 0);
        return;
    }
    const CDVDRipTitle& title = m_info.Titles[static_cast<size_t>(nSelected)];
    for (int a = 0; a < title.AudioStreamList.GetSize(); ++a)
        AddLine(*this, kDVDAudioListId, title.AudioStreamList[a]);
    (void)DVDItemMessage(*this, kDVDAudioListId, CB_SETCURSEL,
                         static_cast<WPARAM>(title.SelectedAudioStream < 0 ? 0 : title.SelectedAudioStream));
}

BOOL CDVDTitleRipInfoDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == CBN_SELCHANGE && nID == kDVDTitleListId) {
        const int nChosen = static_cast<int>(DVDItemMessage(*this, kDVDTitleListId, CB_GETCURSEL));
        m_info.RipMode = 1;
        // Marks the chosen title and clears the others, so at most one stays marked: index 2 of
        // four titles gives 0, 0, 1, 0. This must come before FillAudioList, which looks up the
        // marked title.
        for (size_t i = 0; i < m_info.Titles.size(); ++i)
            m_info.Titles[i].SelectedForRip = static_cast<int>(i) == nChosen ? 1 : 0;
        FillAudioList();
        return TRUE;
    }
    if (nCode == CBN_SELCHANGE && nID == kDVDAudioListId) {
        const int nChosen = static_cast<int>(DVDItemMessage(*this, kDVDAudioListId, CB_GETCURSEL));
        const int nTitle = m_info.GetSelectedTitle();
        // CB_GETCURSEL gives -1 when nothing is selected, and there may be no marked title; either
        // way nothing is stored, though the message still counts as handled.
        if (nTitle >= 0 && nChosen >= 0 &&
            nChosen < m_info.Titles[static_cast<size_t>(nTitle)].AudioStreamList.GetSize())
            m_info.Titles[static_cast<size_t>(nTitle)].SelectedAudioStream = nChosen;
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kDVDClipBoxId) {
        // The box's label names 60 seconds; the clip it asks for is 300.
        m_info.ClipSeconds = m_info.ClipSeconds <= 0 ? kDVDClipSeconds : 0;
        // Written at the click and not at OK, so the setting keeps the new value even when the
        // dialog is cancelled.
        CDVDRipInfo::WriteClipSetting(m_info.ClipSeconds);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

bool EditDVDRipInfo(CMediaInfoArray& files)
{
    CMediaFile* pRecord = nullptr;
    // The loop ends at the first DVD entry; further ones in the list are not touched.
    for (int i = 0; i < files.GetCount() && !pRecord; ++i)
        if (CMediaFile* pFile = files.GetFileAt(i); pFile && IsDVDFilename(pFile->GetString(kFieldFilename)))
            pRecord = pFile;
    if (!pRecord)
        return false;
    CDVDRipInfo info;
    // The base class is named so that its own GetString is used; the save below goes through the
    // same class, so both reach the field in the same way.
    if (!info.Load(pRecord->CPropertyObject::GetString(kDVDRipInfoField)) || info.Titles.empty()) {
        const CWString strName = pRecord->GetString(kFieldFilename);
        (void)info.ScanDisc(GetDVDIfoFilename(GetDVDPathFromFilename(strName).GetFolder()));
        (void)info.SelectLongestTitle();
    }
    CDVDTitleRipInfoDlg dialog(info);
    if (dialog.DoModal() != IDOK)
        return false;
    pRecord->CPropertyObject::SetString(kDVDRipInfoField, info.Save());
    return true;
}
