/*
 * Two modal dialogs maintain the TV channel records in the media library. The edit dialog
 * remembers its current channel as a record key; a change of selection first writes the edit boxes
 * back to the old record, then loads the new one and its tuning details. Adding opens the second
 * dialog, which checks the typed numbers for the chosen tuner type, builds the text for the "TV
 * Channel" field and stores the record. Deleting clears the library flag on a record. OK stores
 * the last edits and then posts the command that announces changed channels.
 */
#include "media/tv/ChannelListDialogs.h"

#include <cstdlib>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/ChannelDesc.h"
#include "media/tv/GuideLists.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kChannelRowHeight = 22;
constexpr int kChannelRowGap = 4;
constexpr int kChannelListWidth = 220;
constexpr int kChannelGap = 12;
constexpr int kChannelLabelWidth = 130;
// Loops reach these controls by adding an index to a base id, so the runs must stay unbroken: 501
// to 503 are the buttons, 510 to 512 the edit boxes, 521 to 528 the detail lines. From 530 on come
// the heading, the box labels (531 to 533), the notes (535 and 536), "Details" (537) and "Type:"
// (538).
constexpr int kEditListId = 500;
constexpr int kEditAddId = 501;
constexpr int kEditDeleteId = 502;
constexpr int kEditDeleteAllId = 503;
constexpr int kEditNameId = 510;
constexpr int kEditNumberId = 511;
constexpr int kEditXmltvId = 512;
constexpr int kEditTypeId = 520;
constexpr int kEditFirstDetailId = 521;
constexpr int kEditDetailCount = 8;
constexpr int kEditHeadingId = 530;
constexpr int kAddTypeId = 600;
constexpr int kAddNameId = 601;
constexpr int kAddFirstNumberId = 602; // rows A, B, C, frequency, bandwidth, ONID, audio PID
constexpr int kAddNumberCount = 7;
constexpr int kAddFirstLabelId = 612;
constexpr int kAddAc3Id = 609;
constexpr int kAddTypeLabelId = 620;
constexpr int kAddNameLabelId = 621;
// Row indexes, added to kAddFirstNumberId or kAddFirstLabelId. A, B and C change their meaning
// with the tuner type; see ArrangeRows.
constexpr int kAddRowA = 0;
constexpr int kAddRowB = 1;
constexpr int kAddRowC = 2;
constexpr int kAddFrequency = 3;
constexpr int kAddBandwidth = 4;
constexpr int kAddOnid = 5;
constexpr int kAddAudioPid = 6;

// Creates a visible child at a dummy 10 by 10 size; LayoutFrame gives it its real place. For a
// child window the menu argument of CreateWindowExW carries the control id, by which GetDlgItem
// later finds it. Returns null if creation fails.
HWND AddDialogControl(HWND hParent, const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId)
{
    RegisterStandardControls();
    const HWND hWnd = ::CreateWindowExW(0, pszClass, strText.GetString(), WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10,
                                        hParent, reinterpret_cast<HMENU>(static_cast<intptr_t>(nId)), nullptr, nullptr);
    if (hWnd)
        ::SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return hWnd;
}

// Leaves the z-order alone, which also sets the order in which Tab visits the controls, and does
// not activate the control.
void PlaceDialogControl(HWND hWnd, int x, int y, int cx, int cy)
{
    ::SetWindowPos(hWnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

CWString WindowText(HWND hWnd)
{
    const int nLength = hWnd ? ::GetWindowTextLengthW(hWnd) : 0;
    std::u16string strText(static_cast<size_t>(nLength) + 1, u'\0');
    if (hWnd)
        ::GetWindowTextW(hWnd, strText.data(), nLength + 1);
    strText.resize(static_cast<size_t>(nLength));
    return CWString(strText.c_str());
}

// Leading blanks skipped, digits up to the first other character; no digits give 0.
int ReadDialogNumber(HWND hWnd)
{
    // A minus sign is read too: "-5" gives -5, and "12 MHz" gives 12. AddChannel's tests for <= 0
    // thus refuse negative, empty and non-numeric boxes alike.
    return std::atoi(WindowText(hWnd).ToUtf8().c_str());
}

// The input type a record's stored name stands for; -1 for another name.
int StoredTypeNumber(const CWString& strType)
{
    // Relies on the tuner types being consecutive numbers from eInputCable to eInputDVBC. The
    // names compared are the untranslated ones AddChannel stores, so records stay readable after a
    // change of language.
    for (int nType = eInputCable; nType <= eInputDVBC; ++nType)
        if (GetTunerInputTypeStoredName(nType) == strType)
            return nType;
    return -1;
}

} // namespace

// ---- Edit Channel List

CTVEditChannelListDlg::CTVEditChannelListDlg() = default;
CTVEditChannelListDlg::~CTVEditChannelListDlg() = default;

CWString CTVEditChannelListDlg::GetTitle()
{
    return Translate(u"Edit Channel List");
}

// LayoutFrame uses m_spChannels without a null test, so the list has to exist before the first
// layout.
void CTVEditChannelListDlg::InitDialog()
{
    const HWND hDialog = GetHwnd();
    AddDialogControl(hDialog, u"Static", Translate(u"Use checkboxes to select favorite channels:"),
                     SS_LEFT | SS_NOPREFIX, kEditHeadingId);
    m_spChannels = MakeVXWnd<CTVChannelListCtrl>(this);
    (void)m_spChannels->CreateList(VXWndRef::FromWnd(this), kEditListId);
    AddDialogControl(hDialog, u"Button", Translate(u"Add Channel"), WS_TABSTOP, kEditAddId);
    AddDialogControl(hDialog, u"Button", Translate(u"Delete Channel"), WS_TABSTOP, kEditDeleteId);
    AddDialogControl(hDialog, u"Button", Translate(u"Delete All Channels"), WS_TABSTOP, kEditDeleteAllId);
    // Label and optional note for the three edit boxes, in the order of the ids from kEditNameId.
    // A null note creates no control, and LayoutFrame then leaves no room for it.
    const std::pair<const char16_t*, const char16_t*> aEdits[] = {
        {u"Name", nullptr},
        {u"Channel Number", u"The channel number is used when changing channels with a remote or the number pad."},
        {u"XMLTV Identifier", u"The XMLTV identifier is used when loading XMLTV program guide data.  It tells the "
                              u"program what the channel will be called inside the XMLTV file."}};
    for (int i = 0; i < 3; ++i) {
        AddDialogControl(hDialog, u"Static", Translate(aEdits[i].first), SS_LEFT | SS_NOPREFIX, kEditHeadingId + 1 + i);
        AddDialogControl(hDialog, u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kEditNameId + i);
        if (aEdits[i].second)
            AddDialogControl(hDialog, u"Static", Translate(aEdits[i].second), SS_LEFT | SS_NOPREFIX,
                             kEditHeadingId + 4 + i);
    }
    AddDialogControl(hDialog, u"Static", Translate(u"Details"), SS_LEFT | SS_NOPREFIX, kEditHeadingId + 7);
    AddDialogControl(hDialog, u"Static", Translate(u"Type:"), SS_LEFT | SS_NOPREFIX, kEditHeadingId + 8);
    AddDialogControl(hDialog, u"Static", Translate(u"ATSC"), SS_LEFT | SS_NOPREFIX, kEditTypeId);
    const char16_t* const apszDetails[kEditDetailCount] = {u"Major Channel: ", u"Minor Channel: ", u"Physical Channel:",
                                                           u"Frequency: ",     u"Bandwidth: ",     u"Original NID:",
                                                           u"Audio PID: ",     u"Is AC3 Audio: "};
    for (int i = 0; i < kEditDetailCount; ++i)
        AddDialogControl(hDialog, u"Static", Translate(apszDetails[i]), SS_LEFT | SS_NOPREFIX, kEditFirstDetailId + i);
    VXFrameDlg::InitDialog();
    // Filled last, when the boxes and detail lines that OnSelectionChanged writes into exist.
    m_spChannels->Fill(true, false);
}

void CTVEditChannelListDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    const auto control = [this](int nId) { return ::GetDlgItem(GetHwnd(), nId); };
    const int nStep = kChannelRowHeight + kChannelRowGap;
    PlaceDialogControl(control(kEditHeadingId), rc.left, rc.top, kChannelListWidth, kChannelRowHeight);
    // The three buttons hang from the bottom edge and the list takes the height between. With top
    // 0 and bottom 400 the buttons start at 322 and the list runs from 26 with a height of 292; in
    // a very low window it keeps 20 pixels.
    const int yButtons = rc.bottom - 3 * nStep;
    PlaceDialogControl(m_spChannels->GetHwnd(), rc.left, rc.top + nStep, kChannelListWidth,
                       std::max(yButtons - rc.top - nStep - kChannelRowGap, 20));
    for (int i = 0; i < 3; ++i)
        PlaceDialogControl(control(kEditAddId + i), rc.left, yButtons + i * nStep, kChannelListWidth,
                           kChannelRowHeight);
    const int x = rc.left + kChannelListWidth + kChannelGap;
    const int cx = std::max(static_cast<int>(rc.right) - x, 20);
    int y = rc.top;
    for (int i = 0; i < 3; ++i) {
        PlaceDialogControl(control(kEditHeadingId + 1 + i), x, y, cx, kChannelRowHeight);
        PlaceDialogControl(control(kEditNameId + i), x, y + nStep, cx, kChannelRowHeight);
        y += 2 * nStep;
        // The name box has no note, so GetDlgItem finds nothing for 534 and the next label moves
        // up. The name takes 52 pixels and the two noted fields 100 each, which puts "Details" 252
        // below the top.
        if (const HWND hNote = control(kEditHeadingId + 4 + i)) {
            PlaceDialogControl(hNote, x, y, cx, 2 * kChannelRowHeight);
            y += 2 * kChannelRowHeight + kChannelRowGap;
        }
    }
    PlaceDialogControl(control(kEditHeadingId + 7), x, y, cx, kChannelRowHeight);
    y += nStep;
    PlaceDialogControl(control(kEditHeadingId + 8), x, y, kChannelLabelWidth, kChannelRowHeight);
    PlaceDialogControl(control(kEditTypeId), x + kChannelLabelWidth, y, cx - kChannelLabelWidth, kChannelRowHeight);
    y += nStep;
    for (int i = 0; i < kEditDetailCount; ++i)
        PlaceDialogControl(control(kEditFirstDetailId + i), x, y + (i / 2) * nStep, i % 2 == 0 ? cx / 2 : cx - cx / 2,
                           kChannelRowHeight);
    for (int i = 1; i < kEditDetailCount; i += 2)
        PlaceDialogControl(control(kEditFirstDetailId + i), x + cx / 2, y + (i / 2) * nStep, cx - cx / 2,
                           kChannelRowHeight);
}

// lParam holds the control's handle and is zero for menu commands. BN_CLICKED is 0, as is a menu
// command's high word, so the handle test is what tells the two apart.
LRESULT CTVEditChannelListDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_COMMAND && lParam && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kEditAddId:
            OnAddChannel();
            return 0;
        case kEditDeleteId:
            OnDeleteChannel();
            return 0;
        case kEditDeleteAllId:
            OnDeleteAllChannels();
            return 0;
        default:
            break;
        }
    }
    return VXFrameDlg::WindowProc(nMessage, wParam, lParam);
}

// The record is found again by key at each call, so no pointer to it is kept between messages.
// Null when there is no database or no current channel (key -1).
CMediaFile* CTVEditChannelListDlg::GetCurrent() const
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase && m_nCurrentKey >= 0 ? pDatabase->GetFileMap()->GetFile(m_nCurrentKey) : nullptr;
}

// Order matters: SaveEdits writes the boxes to the record m_nCurrentKey names, so it must run
// before the key changes. The other way round, the old channel's name and number would overwrite
// the new channel's. A null pChannel sets the key to -1 and empties the boxes.
void CTVEditChannelListDlg::OnSelectionChanged(CMediaFile* pChannel)
{
    SaveEdits();
    m_nCurrentKey = pChannel ? pChannel->GetKey() : -1;
    const HWND hDialog = GetHwnd();
    // Field order matches the box ids from kEditNameId; SaveEdits holds the same list, and the two
    // must stay in step.
    const char16_t* const apszFields[] = {u"Name", u"TV Channel Number", u"TV XMLTV ID"};
    for (int i = 0; i < 3; ++i) {
        const CWString strValue = pChannel ? pChannel->GetString(apszFields[i]) : CWString();
        ::SetWindowTextW(::GetDlgItem(hDialog, kEditNameId + i), strValue.GetString());
    }
    ShowDetails();
}

// Called on a change of selection, before adding or deleting one channel refreshes the list, and
// on OK. Without a current channel the boxes are ignored and just the favourite marks are stored.
// An emptied box is stored as empty text.
void CTVEditChannelListDlg::SaveEdits()
{
    if (CMediaFile* pChannel = GetCurrent()) {
        const char16_t* const apszFields[] = {u"Name", u"TV Channel Number", u"TV XMLTV ID"};
        for (int i = 0; i < 3; ++i)
            (void)pChannel->SetString(apszFields[i], WindowText(::GetDlgItem(GetHwnd(), kEditNameId + i)), true);
    }
    if (m_spChannels)
        m_spChannels->SaveFavoriteChannels();
}

void CTVEditChannelListDlg::ShowDetails()
{
    CMediaFile* pChannel = GetCurrent();
    if (!pChannel)
        return;
    const HWND hDialog = GetHwnd();
    const CWString strType = pChannel->GetString(u"TV Tuner Input Type");
    ::SetWindowTextW(::GetDlgItem(hDialog, kEditTypeId), strType.GetString());
    const int nType = StoredTypeNumber(strType);
    const CWString strChannel = pChannel->GetString(u"TV Channel");
    std::vector<CWString> astrLines;
    if (nType == eInputATSC) {
        CDigitalChannelDesc desc;
        desc.SetFromText(strChannel);
        astrLines = {CWString::FormatNew(u"%s%d", Translate(u"Physical Channel: ").GetString(), desc.nPhysical),
                     CWString::FormatNew(u"%s%d", Translate(u"Major Channel: ").GetString(), desc.nChannel),
                     CWString::FormatNew(u"%s%d", Translate(u"Minor Channel: ").GetString(), desc.nMinor)};
    } else if (nType == eInputDVBT) {
        CDVBTChannelDesc desc;
        desc.SetFromText(strChannel);
        const auto line = [](const char16_t* pszLabel, int nValue) {
            return CWString::FormatNew(u"%s%d", Translate(pszLabel).GetString(), nValue);
        };
        astrLines = {line(u"TSID: ", desc.nPhysical),
                     line(u"Network ID: ", desc.nChannel),
                     line(u"Service ID: ", desc.nMinor),
                     line(u"Frequency: ", desc.nFrequency),
                     line(u"Bandwidth: ", desc.nBandwidth),
                     line(u"ONID: ", desc.nONID),
                     line(u"Audio PID: ", desc.nAudioPID),
                     Translate(u"Is AC3 Audio: ") + Translate(desc.bAC3 ? u"TRUE" : u"FALSE")};
    } else if (nType == eInputAntenna || nType == eInputCable) {
        astrLines = {Translate(u"Channel: ") + strChannel};
    } else if (nType != eInputAuxIn) {
        return;
    }
    // Three ATSC lines fill controls 521 to 523 and hide 524 to 528. An aux input has no tuning
    // numbers, so astrLines is empty and all eight are hidden.
    for (int i = 0; i < kEditDetailCount; ++i) {
        const HWND hLine = ::GetDlgItem(hDialog, kEditFirstDetailId + i);
        const bool bShown = static_cast<size_t>(i) < astrLines.size();
        if (bShown)
            ::SetWindowTextW(hLine, astrLines[static_cast<size_t>(i)].GetString());
        ::ShowWindow(hLine, bShown ? SW_SHOW : SW_HIDE);
    }
}

// The add dialog starts with the current channel's type. No channel, an unknown type name or an
// aux input, which its combo box does not offer, gives ATSC instead.
void CTVEditChannelListDlg::OnAddChannel()
{
    CMediaFile* pChannel = GetCurrent();
    int nType = pChannel ? StoredTypeNumber(pChannel->GetString(u"TV Tuner Input Type")) : eInputATSC;
    if (nType < 0 || nType == eInputAuxIn)
        nType = eInputATSC;
    CTVAddChannelDlg dialog(nType);
    if (dialog.DoModal(VXWndRef::FromWnd(this)) != IDOK)
        return;
    SaveEdits();
    m_spChannels->Fill(true, true);
}

void CTVEditChannelListDlg::OnDeleteChannel()
{
    CMediaFile* pChannel = GetCurrent();
    if (!pChannel)
        return;
    // A translation of this text has to keep its one %s, which takes the channel's name.
    const CWString strText = CWString::FormatNew(
        Translate(u"Are you sure you want to delete the channel '%s'?").GetString(),
        pChannel->GetString(u"Name").GetString());
    if (AskMessageBox(strText, Translate(u"Confirm Delete Channel"), MB_YESNO, IDNO) != IDYES)
        return;
    // Pending edits are stored while the channel is still current. Deleting then clears
    // kLibraryFlag alone and keeps the other saved flags; the record itself is not removed here.
    SaveEdits();
    (void)pChannel->SetSavedFlags(pChannel->GetSavedFlags() & ~kLibraryFlag, true);
    // Reset before the refill: if that changes the selection, OnSelectionChanged calls SaveEdits,
    // which with the old key would write the boxes to the deleted channel.
    m_nCurrentKey = -1;
    m_spChannels->Fill(true, false);
}

void CTVEditChannelListDlg::OnDeleteAllChannels()
{
    if (AskMessageBox(Translate(u"Are you sure you want to delete all channels?"),
                      Translate(u"Confirm Delete All Channels"), MB_YESNO, IDNO) != IDYES)
        return;
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, true, CWString());
    for (int i = 0; i < channels.GetCount(); ++i)
        if (CMediaFile* pChannel = channels.GetFileAt(i))
            (void)pChannel->SetSavedFlags(pChannel->GetSavedFlags() & ~kLibraryFlag, true);
    // As after a single delete, the key is cleared before the refill so that no boxes are stored
    // into a deleted record.
    m_nCurrentKey = -1;
    m_spChannels->Fill(true, false);
}

// The boxes are read while their windows still exist, and the command goes out after the edits are
// stored, so whoever handles it finds the new values.
void CTVEditChannelListDlg::OnOK()
{
    SaveEdits();
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_CHANNELS_CHANGED, 0);
    VXFrameDlg::OnOK();
}

void ShowTVChannelListDialog(const VXWndRef& refOwner)
{
    CTVEditChannelListDlg dialog;
    (void)dialog.DoModal(refOwner, VXSize(640, 520));
}

// ---- Add Channel

CTVAddChannelDlg::CTVAddChannelDlg(int nInitialType) : m_nInitialType(nInitialType)
{
}

CWString CTVAddChannelDlg::GetTitle()
{
    return Translate(u"Add Channel");
}

void CTVAddChannelDlg::InitDialog()
{
    const HWND hDialog = GetHwnd();
    AddDialogControl(hDialog, u"Static", Translate(u"Type:"), SS_LEFT | SS_NOPREFIX, kAddTypeLabelId);
    const HWND hType = AddDialogControl(hDialog, u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                        kAddTypeId);
    // The type number travels as item data, so reading the choice depends neither on the order of
    // the entries nor on their translated names. CB_ADDSTRING returns the index that the two
    // following messages need.
    for (const int nType : {eInputCable, eInputAntenna, eInputATSC, eInputDVBT}) {
        const LRESULT nIndex = ::SendMessageW(hType, CB_ADDSTRING, 0,
                                              reinterpret_cast<LPARAM>(GetTunerInputTypeName(nType).GetString()));
        ::SendMessageW(hType, CB_SETITEMDATA, static_cast<WPARAM>(nIndex), nType);
        if (nType == m_nInitialType || (nType == eInputATSC && m_nInitialType < 0))
            ::SendMessageW(hType, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
    }
    AddDialogControl(hDialog, u"Static", Translate(u"Name"), SS_LEFT | SS_NOPREFIX, kAddNameLabelId);
    AddDialogControl(hDialog, u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kAddNameId);
    const char16_t* const apszLabels[kAddNumberCount] = {u"Major Channel:", u"Minor Channel:", u"Physical Channel:",
                                                         u"Frequency:",     u"Bandwidth:",     u"Original NID:",
                                                         u"Audio PID:"};
    for (int i = 0; i < kAddNumberCount; ++i) {
        AddDialogControl(hDialog, u"Static", Translate(apszLabels[i]), SS_LEFT | SS_NOPREFIX, kAddFirstLabelId + i);
        AddDialogControl(hDialog, u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kAddFirstNumberId + i);
    }
    const HWND hAc3 = AddDialogControl(hDialog, u"Button", Translate(u"AC3 Audio"), WS_TABSTOP | BS_AUTOCHECKBOX,
                                       kAddAc3Id);
    ::SendMessageW(hAc3, BM_SETCHECK, BST_CHECKED, 0);
    VXFrameDlg::InitDialog();
    // The controls must exist by now, as this sets labels, hides rows and lays out. It has to be
    // called by hand: CB_SETCURSEL sends no CBN_SELCHANGE.
    ArrangeRows();
}

void CTVAddChannelDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    const auto control = [this](int nId) { return ::GetDlgItem(GetHwnd(), nId); };
    const int nStep = kChannelRowHeight + kChannelRowGap;
    const int xBox = rc.left + kChannelLabelWidth;
    const int cxBox = std::max(static_cast<int>(rc.right) - xBox, 20);
    int y = rc.top;
    const auto row = [&](int nLabel, int nBox) {
        PlaceDialogControl(control(nLabel), rc.left, y + 3, kChannelLabelWidth - 6, kChannelRowHeight - 3);
        PlaceDialogControl(control(nBox), xBox, y, cxBox, kChannelRowHeight);
        y += nStep;
    };
    row(kAddTypeLabelId, kAddTypeId);
    row(kAddNameLabelId, kAddNameId);
    // Hidden rows keep no gap.
    for (int i = 0; i < kAddNumberCount; ++i)
        if (::IsWindowVisible(control(kAddFirstNumberId + i)))
            row(kAddFirstLabelId + i, kAddFirstNumberId + i);
    // y now stands below the last visible row, so the check box follows directly, whichever type
    // is chosen.
    PlaceDialogControl(control(kAddAc3Id), xBox, y, cxBox, kChannelRowHeight);
}

LRESULT CTVAddChannelDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_COMMAND && lParam && LOWORD(wParam) == kAddTypeId && HIWORD(wParam) == CBN_SELCHANGE) {
        ArrangeRows();
        return 0;
    }
    return VXFrameDlg::WindowProc(nMessage, wParam, lParam);
}

// Turns the type into a row count: row i is shown when i < nRows, giving 1 row for analog, 3 for
// ATSC and 7 for DVB-T. This works because the rows an analog or ATSC channel needs come first.
// With nothing selected the type is -1 and no row is shown.
void CTVAddChannelDlg::ArrangeRows()
{
    const HWND hDialog = GetHwnd();
    const HWND hType = ::GetDlgItem(hDialog, kAddTypeId);
    const LRESULT nIndex = ::SendMessageW(hType, CB_GETCURSEL, 0, 0);
    const int nType = nIndex < 0
                          ? -1
                          : static_cast<int>(::SendMessageW(hType, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    int nRows = 0;
    const char16_t* apszLabels[3] = {u"Major Channel:", u"Minor Channel:", u"Physical Channel:"};
    if (nType == eInputATSC) {
        nRows = 3;
    } else if (nType == eInputDVBT) {
        nRows = kAddNumberCount;
        apszLabels[0] = u"Network ID:";
        apszLabels[1] = u"Service ID:";
        apszLabels[2] = u"TSID:";
    } else if (nType == eInputAntenna || nType == eInputCable) {
        nRows = 1;
        apszLabels[0] = u"Channel:";
    }
    for (int i = 0; i < 3; ++i)
        ::SetWindowTextW(::GetDlgItem(hDialog, kAddFirstLabelId + i), Translate(apszLabels[i]).GetString());
    for (int i = 0; i < kAddNumberCount; ++i)
        for (const int nId : {kAddFirstLabelId + i, kAddFirstNumberId + i})
            ::ShowWindow(::GetDlgItem(hDialog, nId), i < nRows ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(hDialog, kAddAc3Id), nType == eInputDVBT ? SW_SHOW : SW_HIDE);
    // Windows sends WM_SIZE when the size changes, which it has not here. Sending it by hand with
    // the present client size makes the dialog lay out its rows again after some were shown or
    // hidden.
    RECT rc{};
    ::GetClientRect(hDialog, &rc);
    ::SendMessageW(hDialog, WM_SIZE, 0, MAKELPARAM(rc.right, rc.bottom));
}

// Checks the name first, then the numbers the type needs, and stops at the first failure with a
// message. Nothing is written until the checks have passed.
bool CTVAddChannelDlg::AddChannel()
{
    const HWND hDialog = GetHwnd();
    const auto number = [hDialog](int nRow) {
        return ReadDialogNumber(::GetDlgItem(hDialog, kAddFirstNumberId + nRow));
    };
    const auto refuse = [](const char16_t* pszText) {
        ShowMessageBox(Translate(pszText), Translate(u"Information"));
        return false;
    };
    const CWString strName = WindowText(::GetDlgItem(hDialog, kAddNameId));
    if (strName.IsEmpty())
        return refuse(u"Please enter a channel name");
    const HWND hType = ::GetDlgItem(hDialog, kAddTypeId);
    const LRESULT nIndex = ::SendMessageW(hType, CB_GETCURSEL, 0, 0);
    const int nType = nIndex < 0
                          ? -1
                          : static_cast<int>(::SendMessageW(hType, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    CWString strChannel;
    if (nType == eInputATSC) {
        CDigitalChannelDesc desc;
        // Physical comes from row C, though it is checked first. Major 4, minor 1 and physical 7
        // give "DTV 7 (4-1)".
        desc.nPhysical = number(kAddRowC);
        desc.nChannel = number(kAddRowA);
        desc.nMinor = number(kAddRowB);
        if (desc.nPhysical <= 0)
            return refuse(u"Please enter a positive number for Physical Channel");
        if (desc.nChannel <= 0)
            return refuse(u"Please enter a positive number for Major Channel");
        if (desc.nMinor <= 0)
            return refuse(u"Please enter a positive number for Minor Channel");
        strChannel = desc.GetText();
    } else if (nType == eInputDVBT) {
        // Box row and message for the seven numbers DVB-T needs. They are checked in this order,
        // so the topmost bad box is the one reported.
        const struct {
            int nRow;
            const char16_t* pszMessage;
        } aChecks[] = {{kAddRowA, u"Please enter a positive number for Network ID"},
                       {kAddRowB, u"Please enter a positive number for Service ID"},
                       {kAddRowC, u"Please enter a positive number for Tranport Stream ID"},
                       {kAddFrequency, u"Please enter a positive number for Frequency"},
                       {kAddBandwidth, u"Please enter a positive number for Bandwidth"},
                       {kAddOnid, u"Please enter a positive number for Original Network ID"},
                       {kAddAudioPid, u"Please enter a positive number for Audio PID"}};
        for (const auto& check : aChecks)
            if (number(check.nRow) <= 0)
                return refuse(check.pszMessage);
        // This class sets nType to 4 and its GetText returns the long form, which carries
        // frequency, bandwidth, ONID and audio PID as well.
        CDVBTChannelDesc desc;
        desc.nChannel = number(kAddRowA);
        desc.nMinor = number(kAddRowB);
        desc.nPhysical = number(kAddRowC);
        desc.nFrequency = number(kAddFrequency);
        desc.nBandwidth = number(kAddBandwidth);
        desc.nONID = static_cast<uint16_t>(number(kAddOnid));
        desc.nAudioPID = static_cast<uint16_t>(number(kAddAudioPid));
        desc.bAC3 = ::SendMessageW(::GetDlgItem(hDialog, kAddAc3Id), BM_GETCHECK, 0, 0) == BST_CHECKED;
        strChannel = desc.GetText();
    } else if (nType == eInputAntenna || nType == eInputCable) {
        if (number(kAddRowA) <= 0)
            return refuse(u"Please enter a positive number for Channel");
        // Writes the parsed number, not the typed text: "05" and "5a" are both stored as "5".
        strChannel = CWString::FormatNew(u"%d", number(kAddRowA));
    }
    // The stored type name comes from the same function StoredTypeNumber compares with, so
    // ShowDetails recognises the new record.
    const bool bAdded = AddTVChannel(strChannel, strName, GetTunerInputTypeStoredName(nType));
    LogLine(eLogTV, u"CTVAddChannelDlg::AddChannel", u"Channel %s (%s): %d", strName, strChannel, bAdded ? 1 : 0);
    return true;
}

// After a refusal the base OnOK is skipped, so the dialog stays open with what was typed.
void CTVAddChannelDlg::OnOK()
{
    if (AddChannel())
        VXFrameDlg::OnOK();
}
