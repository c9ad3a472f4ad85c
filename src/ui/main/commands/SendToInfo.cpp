/*
 * Holds a send-to destination and turns it into saved text and back, into a menu name, and into an
 * answer on whether it can still be used. The kind decides how the target text is read: as a
 * number for play actions and playlists, as a device key or a plain name for handhelds and
 * external targets. The setters fill kind, target, detail and zone together and drop the cached
 * display name, because GetDisplayName would otherwise go on showing the old one. What exists and
 * what it is called is asked of ISendToServices, so the player and the library are not touched
 * directly.
 */
#include "ui/main/commands/SendToInfo.h"

#include "core/NumberText.h"
#include "platform/base/Time.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/SendToServices.h"

namespace {

// Serialize writes this first, and Parse takes no fields from a text that starts with another
// number. Changing the order or meaning of the fields needs a new value here.
constexpr int kSendToTextVersion = 1;

// Indexed by ESendToKind from 0 to 4, so the order must follow the enum. eSendToNone is -1 and has
// no entry.
constexpr const char16_t* kKindNames[] = {u"Play", u"Playlist", u"Burner", u"Handheld Player", u"Send To (external)"};

// Indexed by EPlayAction, 0 to 10. Action 11, the removal, is missing because its name contains
// the Playing Now term and is put together in GetPlayActionNames.
constexpr const char16_t* kPlayActionNames[] = {u"Play All",
                                                u"Play",
                                                u"Play (shuffled)",
                                                u"Play (as radio)",
                                                u"Add",
                                                u"Add (as next to play)",
                                                u"Add (play now)",
                                                u"Add (shuffled)",
                                                u"Add (shuffle all)",
                                                u"Add (shuffle remaining)",
                                                u"Add (to beginning)"};

CWString FormatInt(int nValue)
{
    return CWString::FormatNew(u"%d", nValue);
}

} // namespace

void CSendToInfo::Reset()
{
    *this = CSendToInfo();
}

void CSendToInfo::ClearNameCache()
{
    m_strCachedName.Empty();
    m_nCacheTick = 0;
}

// SetPlayAction(6, -1, 2) stores target "6", detail "-1" and zone 2. Like the other setters it
// leaves m_nSourcePlaylistId as it was.
void CSendToInfo::SetPlayAction(int nAction, int nStartKey, int nZoneIndex)
{
    m_nKind = eSendToPlay;
    m_strTarget = FormatInt(nAction);
    m_strDetail = FormatInt(nStartKey);
    m_nZoneIndex = nZoneIndex;
    ClearNameCache();
}

// Clearing the detail and zone matters when the object held a Play target before: its start key
// and zone would otherwise be serialized with the playlist.
void CSendToInfo::SetPlaylist(int nPlaylistId)
{
    m_nKind = eSendToPlaylist;
    m_strTarget = FormatInt(nPlaylistId);
    m_strDetail.Empty();
    m_nZoneIndex = -1;
    ClearNameCache();
}

void CSendToInfo::SetHandheld(const CWString& strDeviceKey)
{
    m_nKind = eSendToHandheld;
    m_strTarget = strDeviceKey;
    m_strDetail.Empty();
    m_nZoneIndex = -1;
    ClearNameCache();
}

void CSendToInfo::SetExternal(const CWString& strName)
{
    m_nKind = eSendToExternal;
    m_strTarget = strName;
    m_strDetail.Empty();
    m_nZoneIndex = -1;
    ClearNameCache();
}

// The order of these calls is the text format; Parse has to read in the same order.
CWString CSendToInfo::Serialize() const
{
    CWString strText;
    strText.AppendCountedInt(kSendToTextVersion);
    strText.AppendCountedInt(m_nKind);
    strText.AppendCountedToken(m_strTarget);
    strText.AppendCountedToken(m_strDetail);
    strText.AppendCountedInt(m_nZoneIndex);
    return strText;
}

void CSendToInfo::Parse(const CWString& strText)
{
    // Resetting before the version check means a text of another version leaves an eSendToNone
    // destination, not the previous one.
    Reset();
    int nPos = 0;
    if (strText.ReadCountedInt(nPos) != kSendToTextVersion)
        return;
    m_nKind = strText.ReadCountedInt(nPos);
    m_strTarget = strText.ReadCountedToken(nPos);
    m_strDetail = strText.ReadCountedToken(nPos);
    m_nZoneIndex = strText.ReadCountedInt(nPos);
}

CWString CSendToInfo::GetDisplayName(ISendToServices& services, bool bUsePlayingNowTerm)
{
    // The unsigned subtraction stays right when the 32-bit tick count wraps: cached at 0xFFFFFF00
    // and asked at 0x100 gives 0x200, 512 ms, so the name is still fresh.
    const uint32_t nNow = GetTickCount();
    if (!m_strCachedName.IsEmpty() && nNow - m_nCacheTick < kSendToNameCacheMs)
        return m_strCachedName;
    m_strCachedName = ComputeDisplayName(services, bUsePlayingNowTerm);
    m_nCacheTick = nNow;
    return m_strCachedName;
}

CWString CSendToInfo::ComputeDisplayName(ISendToServices& services, bool bUsePlayingNowTerm) const
{
    // Stays in place when the kind is unknown, the action is out of range, the playlist is gone or
    // the device has no name.
    CWString strName = u"<invalid destination>";
    switch (m_nKind) {
    case eSendToPlay: {
        if (bUsePlayingNowTerm) {
            strName = services.GetPlayingNowTerm();
        } else {
            // Asked for without dividers so that the index equals the action number; with them
            // "Play" would move from 1 to 2.
            CWStringArray aNames;
            GetPlayActionNames(false, aNames, services.GetPlayingNowTerm());
            const int nAction = GetTargetNumber();
            if (nAction >= 0 && nAction < aNames.GetCount())
                strName = aNames[nAction];
        }
        if (m_nZoneIndex != -1 && services.ZoneExists(m_nZoneIndex))
            strName += u" (" + services.GetZoneName(m_nZoneIndex) + u")";
        break;
    }
    case eSendToPlaylist:
        if (const int nId = GetTargetNumber(); services.PlaylistExists(nId))
            strName = services.GetPlaylistName(nId);
        break;
    case eSendToBurner:
        strName = Translate(kKindNames[eSendToBurner]);
        break;
    case eSendToHandheld:
        if (CWString strDevice = services.GetDeviceDisplayName(m_strTarget); !strDevice.IsEmpty())
            strName = strDevice;
        break;
    case eSendToExternal:
        strName = m_strTarget;
        break;
    default:
        break;
    }
    return strName;
}

// Both ways of failing return 0, but only some reset the target, so a caller that wants to keep
// the destination must look at m_nKind afterwards.
int CSendToInfo::Validate(ISendToServices& services)
{
    switch (m_nKind) {
    case eSendToPlaylist:
        if (!services.PlaylistExists(GetTargetNumber())) {
            Reset();
            return 0;
        }
        return 1;
    case eSendToHandheld:
        switch (services.GetDeviceState(m_strTarget)) {
        case EDeviceState::Missing:
            return 0; // it may be plugged in again
        case EDeviceState::NotInitialized:
            Reset();
            return 0;
        case EDeviceState::Ready:
            return 1;
        }
        return 0;
    case eSendToPlay:
        // An empty target text reads as 0 and passes as Play All; "12" or "-1" is out of range and
        // resets the target.
        if (const int nAction = GetTargetNumber(); nAction < 0 || nAction >= kPlayActionCount) {
            Reset();
            return 0;
        }
        return 1;
    default:
        return 1;
    }
}

void GetSendToKindNames(CWStringArray& aNames)
{
    aNames.RemoveAll();
    for (const char16_t* pszName : kKindNames)
        aNames.Add(Translate(pszName));
}

// With dividers the list has 15 entries instead of 12, and a position no longer equals the action
// number. The removal comes last, after the divider that follows "Add (to beginning)".
void GetPlayActionNames(bool bWithDividers, CWStringArray& aNames, const CWString& strPlayingNowTerm)
{
    aNames.RemoveAll();
    for (int nAction = 0; nAction < ePlayActionRemove; ++nAction) {
        aNames.Add(Translate(kPlayActionNames[nAction]));
        const bool bDividerAfter = nAction == ePlayActionPlayAll || nAction == ePlayActionPlayAsRadio ||
                                   nAction == ePlayActionAddToBeginning;
        if (bWithDividers && bDividerAfter)
            aNames.Add(CWString());
    }
    aNames.Add(Translate(u"Remove from ") + strPlayingNowTerm);
}

void GetPlaylistFileTypes(CWStringArray& aTypes)
{
    aTypes.RemoveAll();
    for (const char16_t* pszType : {u"asx", u"mpl", u"bpl", u"rmp", u"m3u", u"pls", u"xpl", u"wpl", u"cue"})
        aTypes.Add(pszType);
}
