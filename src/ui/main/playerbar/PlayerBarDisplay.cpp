// The player bar's display texts: the template for the zone's state, the pseudo-fields' values
// from the zone, the volume feedback and the now-playing change check.
#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "system/modules/IToolsProduct.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinItem.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionAdapter.h"
#include "ui/main/playerbar/PlayerBarWnd.h"

namespace {

// A zone in state 3 (waiting) shows its playing templates only for pictures, video and TV.
bool ShowsPlayingTemplates(int nState, CMediaFile* pAudible)
{
    // The engine states are tested before the file, so a playing or paused zone gets its playing
    // templates even when pAudible is null.
    if (nState == eEnginePlaying || nState == eEnginePaused)
        return true;
    // In any other state a missing file means no. The mask is compared by size, so a file that is
    // audio alone fails and a mask numerically above the audio value passes.
    return pAudible && CMediaInfoArray::ConstructFromFile(pAudible).GetMediaTypeMask() > kMediaTypeAudio;
}

CWString GetApplicationNameText()
{
    const CProductInfo* pInfo = GetProductInfo();
    return pInfo ? CWString(pInfo->GetApplicationName()) : CWString();
}

} // namespace

// Opens the display menu at pt, a client point that has to be turned into screen coordinates
// first. The templates and the stored alternate choice are read again afterwards even if no menu
// could be made, so whatever was changed meanwhile shows at once; UpdateWindow paints without
// waiting for the message queue.
void CPlayerBarWnd::ShowDisplayMenu(VXPoint pt)
{
    CHVFactory* pFactory = GetFactory();
    std::unique_ptr<VXCommandHandler> spSection = MakeMenuHandler(pFactory ? pFactory->CreateDisplayMenu(this)
                                                                           : nullptr);
    if (spSection) {
        CHVMenu menu(1, 0, VXWndRef());
        menu.AddSection(CWString(), std::move(spSection));
        POINT ptScreen{pt.x, pt.y};
        ::ClientToScreen(m_hWnd, &ptScreen);
        menu.TrackAtPoint(1, ptScreen.x, ptScreen.y);
    }
    LoadTemplates();
    RefreshDisplay();
    UpdateWindow(m_hWnd);
}

void CPlayerBarWnd::LoadTemplates()
{
    m_templates.Load();
    // Any stored value other than 0 becomes exactly 1.
    m_bAlternateDisplay = g_PreferencesKey.ReadInt(kAlternateDisplaySetting, 0) != 0 ? 1 : 0;
}

// The next file is looked up only when m_nNextFileMode is 1; in other modes a request for it falls
// through to the audible file. The result is null without a zone or a database, or when the
// audible key is -1, so callers have to test it.
CMediaFile* CPlayerBarWnd::GetNowPlayingFile(bool bNext)
{
    CPlayerZone* pZone = GetZone();
    if (!pZone)
        return nullptr;
    CNowPlayingState& nowPlaying = pZone->GetNowPlaying();
    if (bNext && m_nNextFileMode == 1)
        return nowPlaying.GetNextRecord();
    HVDB* pDatabase = GetHVDB();
    const int nKey = nowPlaying.GetAudibleFileKey(true);
    return pDatabase && nKey != -1 ? pDatabase->GetFileMap()->GetFile(nKey) : nullptr;
}

// Chooses a title and a status template by zone state, expands both, then lets the volume feedback
// replace the status. bShown is only ever raised to 1 here, never cleared, so the caller must set
// it to 0 beforehand.
void CPlayerBarWnd::GetDisplayTexts(CWString& strTitle, CWString& strStatus, int& bShown)
{
    CPlayerZone* pZone = GetZone();
    if (!pZone) {
        strTitle.Empty();
        strStatus.Empty();
        return;
    }
    const int nState = GetZoneState();
    // Asked through the virtual getter and not read from m_bAlternateDisplay, so a bar that
    // overrides it to return 0, as the panel bar does, stays on the normal templates.
    const auto eIndex = GetAlternateDisplay() ? ePlayerTemplateAlternate : ePlayerTemplateNormal;
    CMediaFile* pFile = GetNowPlayingFile(false);
    CWString strTitleTemplate;
    CWString strStatusTemplate;
    // Stopped has to be tested first: ShowsPlayingTemplates would say yes for a stopped zone whose
    // file is a video.
    if (nState == eEngineStopped) {
        strTitleTemplate = m_templates.GetTitle(ePlayerTemplateStopped);
        strStatusTemplate = m_templates.GetStatus(ePlayerTemplateStopped);
    } else if (ShowsPlayingTemplates(nState, pFile)) {
        strTitleTemplate = m_templates.GetTitle(eIndex);
        strStatusTemplate = m_templates.GetStatus(eIndex);
        bShown = 1;
    } else {
        strTitleTemplate = m_templates.GetTitle(eIndex);
        // GetPseudoFieldValue answers this field with the zone's own status text.
        strStatusTemplate = u"[Playstate]";
    }
    ExpandTemplate(pFile, strTitleTemplate, strTitle);
    ExpandTemplate(pFile, strStatusTemplate, strStatus);
    // Must follow the expansion, which would otherwise overwrite the volume text.
    UpdateVolumeFeedback(strStatus);
}

// Replaces strStatus while the volume slider is dragged or shortly after a change, and leaves it
// alone otherwise. Each timer tick invalidates the display, and the first call after the feedback
// period kills the timer, which ends the cycle.
void CPlayerBarWnd::UpdateVolumeFeedback(CWString& strStatus)
{
    CPlayerZone* pZone = GetZone();
    const bool bDragging = m_spVolumeSlider && m_spVolumeSlider->IsTracking();
    // The unsigned 32-bit subtraction survives the tick counter's wrap: a change at 0xFFFFFF00
    // seen at 0x00000100 gives 0x200, or 512 ms.
    const DWORD nSinceChange = pZone ? DWORD(GetTickCount64()) - pZone->GetVolumeChangeTick() : DWORD(-1);
    // A change tick of 0 counts as no change at all; without this test a small tick count would
    // look like a recent one.
    const bool bRecent = pZone && pZone->GetVolumeChangeTick() != 0 && nSinceChange < kPlayerBarVolumeFeedbackMs;
    if (!bDragging && !bRecent) {
        if (m_hWnd)
            KillTimer(m_hWnd, kPlayerBarVolumeTimer);
        return;
    }
    RefreshVolumeState();
    strStatus = u"Volume: " + FormatVolumeText(m_bVolumeUnavailable, m_bMuted, m_fVolume);
    if (m_hWnd)
        SetTimer(m_hWnd, kPlayerBarVolumeTimer, kPlayerBarVolumeTimerMs, nullptr);
}

void CPlayerBarWnd::ExpandTemplate(CMediaFile* pFile, const CWString& strTemplate, CWString& strOut)
{
    // Set only for the length of the Expand call, so that GetPseudoFieldValue can reach the record
    // while a template is being filled in.
    m_pExpandFile = pFile;
    m_templates.Expand(GetHVDB(), pFile, strTemplate, *this, strOut);
    m_pExpandFile = nullptr;
}

// Supplies the fields that come from the zone and not from the file record. Names match in any
// case. False, for an unknown name or a missing zone, leaves strValue as it was.
bool CPlayerBarWnd::GetPseudoFieldValue(const CWString& strName, CWString& strValue)
{
    CPlayerZone* pZone = GetZone();
    if (!pZone)
        return false;
    const CNowPlayingState& nowPlaying = pZone->GetNowPlaying();
    // Relies on entries holding at least one element.
    const CNowPlayingEntry& audible = nowPlaying.entries.front();
    const bool bStopped = GetZoneState() == eEngineStopped;
    if (strName.CompareNoCase(u"Artist") == 0 || strName.CompareNoCase(u"Album") == 0 ||
        strName.CompareNoCase(u"Name") == 0) {
        // While stopped there is no stream: the record's own value.
        if (bStopped) {
            strValue = m_pExpandFile ? m_pExpandFile->GetString(strName) : CWString();
            return true;
        }
        if (strName.CompareNoCase(u"Artist") == 0)
            strValue = nowPlaying.GetArtist();
        else if (strName.CompareNoCase(u"Album") == 0)
            strValue = nowPlaying.GetAlbum();
        else
            strValue = nowPlaying.GetTitle();
        return true;
    }
    if (strName.CompareNoCase(u"Bitrate") == 0 || strName.CompareNoCase(u"Bitrate (Labeled)") == 0) {
        CWString strBitrate;
        CWString strLabeled;
        FormatBitrateTexts(audible.bitrate, strBitrate, strLabeled);
        strValue = strName.CompareNoCase(u"Bitrate") == 0 ? strBitrate : strLabeled;
        return true;
    }
    // The two time fields pass on SliderSeconds, so during a drag the texts follow the thumb and
    // not the playback position.
    if (strName.CompareNoCase(u"Library") == 0)
        strValue = GetDisplayLibraryName(GetHVDB());
    else if (strName.CompareNoCase(u"Elapsed Time") == 0)
        strValue = m_spPositionSlider ? nowPlaying.GetPositionText(SliderSeconds()) : CWString();
    else if (strName.CompareNoCase(u"Remaining Time") == 0)
        strValue = m_spPositionSlider ? nowPlaying.GetRemainingText(SliderSeconds()) : CWString();
    else if (strName.CompareNoCase(u"Total Time") == 0)
        strValue = nowPlaying.GetDurationText();
    else if (strName.CompareNoCase(u"PN Position") == 0)
        strValue = CWString::FormatNew(u"%d", nowPlaying.playlistPosition + 1);
    else if (strName.CompareNoCase(u"PN Tracks") == 0)
        strValue = CWString::FormatNew(u"%d", pZone->GetCPLDB() ? pZone->GetCPLDB()->GetList().GetCount() : 0);
    else if (strName.CompareNoCase(u"Sample Rate") == 0)
        strValue = FormatSampleRate(audible.sampleRate);
    else if (strName.CompareNoCase(u"App Name") == 0)
        strValue = GetApplicationNameText();
    else if (strName.CompareNoCase(u"Playstate") == 0)
        strValue = nowPlaying.statusText;
    else if (strName.CompareNoCase(u"Zone") == 0)
        strValue = pZone->GetZoneName(true);
    else if (strName.CompareNoCase(u"Alternate Settings") == 0) {
        VXPlaybackEngine* pEngine = pZone->GetPlaybackEngine(false);
        strValue = CWString::FormatNew(u"%d", pEngine ? ZoneTextToInt(pEngine->GetInfo(eEngineInfoOption)) : 0);
    } else
        return false;
    return true;
}

// Remembers the play source pair and the file name last seen and refreshes when either differs. No
// file counts as an empty name, so losing the file is a change too. A forced call also updates the
// remembered values, so the next plain call doesn't refresh again for the same change.
void CPlayerBarWnd::CheckNowPlayingChanged(bool bForced)
{
    bool bChanged = false;
    if (const CPlayerZone* pZone = GetZone()) {
        int anSource[2] = {0, 0};
        pZone->GetPlaySource(anSource[0], anSource[1]);
        if (anSource[0] != m_anPlaySource[0] || anSource[1] != m_anPlaySource[1]) {
            m_anPlaySource[0] = anSource[0];
            m_anPlaySource[1] = anSource[1];
            bChanged = true;
        }
    }
    CMediaFile* pFile = GetNowPlayingFile(false);
    // File names on Linux differ by case alone: compared exactly.
    const CWString strFile = pFile ? pFile->GetString(u"Filename") : CWString();
    if (strFile != m_strNowPlayingFile) {
        m_strNowPlayingFile = strFile;
        bChanged = true;
    }
    if (bForced || bChanged)
        RefreshDisplay();
}

// Without a usable file the other template is expanded with a null record; its zone fields still
// get values, but Artist, Album and Name come out empty while the zone is stopped.
CWString CPlayerBarWnd::GetDisplayItemText(const CWString& strPlaying, const CWString& strOther, bool bNext)
{
    CMediaFile* pFile = GetNowPlayingFile(bNext);
    CWString strText;
    if (!UsesStoppedPictureRect(GetZoneState()) && pFile)
        ExpandTemplate(pFile, strPlaying, strText);
    else
        ExpandTemplate(nullptr, strOther, strText);
    return strText;
}

void CPlayerBarWnd::ApplyDisplayItem(VXSkinItem* pItem, const CWString& strPlaying, const CWString& strOther,
                                     bool bAlwaysVisible, bool bNext)
{
    if (!pItem)
        return;
    // The condition groups as (bAlwaysVisible || state != 0) ? 1 : 0. The text is set even on a
    // hidden item, so it is current when the item appears.
    pItem->SetInt(u"Visible", bAlwaysVisible || GetZoneState() != 0 ? 1 : 0);
    pItem->SetString(u"Text", GetDisplayItemText(strPlaying, strOther, bNext));
}

void CPlayerBarWnd::AppendDisplayTexts(CWString& strOut)
{
    CWString strTitle;
    CWString strStatus;
    int bShown = 0;
    GetDisplayTexts(strTitle, strStatus, bShown);
    // The line breaks keep the two texts apart for the comparison: title "AB" with no status would
    // otherwise equal title "A" with status "B".
    strOut += strTitle + u"\n" + strStatus + u"\n";
}

CWString CPlayerBarWnd::DescribePositionSlider()
{
    CWString strSlider = CWString::FormatNew(u"%d\n", GetZoneState());
    CPlayerZone* pZone = GetZone();
    if (pZone && m_spPositionSlider) {
        const CNowPlayingState& nowPlaying = pZone->GetNowPlaying();
        // Whole seconds keep the description stable between visible changes: 61250 ms and 61900 ms
        // both read 61. The last number is -1 unless the thumb is being dragged.
        strSlider.AppendFormat(u"%d %d %d", nowPlaying.entries.front().positionMs / 1000,
                               nowPlaying.GetDurationSeconds(), SliderSeconds());
    }
    return strSlider;
}

// Builds the text that stands for what the part shows. A described part is never empty, since it
// begins with the zone state; one that isn't covered keeps an empty string.
std::vector<CPlayerBarWnd::SDisplayPart> CPlayerBarWnd::DescribeDisplayParts(const VXRect* pCovering)
{
    SDisplayPart part{CWString(), {m_rcDisplayText, PositionSliderPaintRect()}};
    if (part.IsCoveredBy(pCovering)) {
        part.strShown = DescribePositionSlider() + u"\n";
        AppendDisplayTexts(part.strShown);
    }
    return {std::move(part)};
}

VXRect CPlayerBarWnd::PositionSliderPaintRect() const
{
    // Grows the slider by 6 pixels on each side: (10, 20, 110, 30) becomes (4, 14, 116, 36).
    return VXRect(m_rcPositionSlider.left - 6, m_rcPositionSlider.top - 6, m_rcPositionSlider.right + 6,
                  m_rcPositionSlider.bottom + 6);
}

// Compares the current description with the painted one and invalidates only parts that differ. A
// part with no painted entry, or an empty one, counts as changed; the size test comes first to
// keep the index in range.
void CPlayerBarWnd::InvalidateChangedDisplay()
{
    const std::vector<SDisplayPart> aParts = DescribeDisplayParts(nullptr);
    for (size_t i = 0; i < aParts.size(); ++i) {
        if (i >= m_aPaintedDisplay.size() || m_aPaintedDisplay[i].IsEmpty() ||
            m_aPaintedDisplay[i] != aParts[i].strShown)
            InvalidateDisplayPart(aParts[i]);
    }
}
