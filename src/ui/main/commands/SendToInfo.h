#pragma once
// CSendToInfo: where a set of selected files goes (play them in a zone, a playlist, the burner,
// a handheld, an external target), as the Send To menus build it, the recent-commands list and
// the tools core remember it, and the executor (SendToExecutor.h) carries it out.
// Text form: counted tokens 1 (version), kind, target, detail, zone index; the source playlist
// and the display-name cache do not travel.
// Thread: the UI thread.

#include <cstdint>

#include "core/NumberText.h"
#include "core/WString.h"
#include "core/WStringArray.h"

class ISendToServices;

enum ESendToKind : int {
    eSendToNone = -1,
    eSendToPlay = 0,
    eSendToPlaylist = 1,
    eSendToBurner = 2,
    eSendToHandheld = 3,
    eSendToExternal = 4,
};

// Play actions of a Play target (the number in its target text).
enum EPlayAction : int {
    ePlayActionPlayAll = 0,
    ePlayActionPlay = 1,
    ePlayActionPlayShuffled = 2,
    ePlayActionPlayAsRadio = 3,
    ePlayActionAdd = 4,
    ePlayActionAddNext = 5,
    ePlayActionAddPlayNow = 6,
    ePlayActionAddShuffled = 7,
    ePlayActionAddShuffleAll = 8,
    ePlayActionAddShuffleRemaining = 9,
    ePlayActionAddToBeginning = 10,
    ePlayActionRemove = 11,
};
inline constexpr int kPlayActionCount = 12;

// A display name stays this long before it is computed again.
inline constexpr uint32_t kSendToNameCacheMs = 2000;

class CSendToInfo {
public:
    void Reset();
    void SetPlayAction(int nAction, int nStartKey, int nZoneIndex);
    void SetPlaylist(int nPlaylistId);
    void SetHandheld(const CWString& strDeviceKey);
    void SetExternal(const CWString& strName);

    CWString Serialize() const;
    // Resets first; takes the fields only from a version-1 text.
    void Parse(const CWString& strText);

    // The name menus show; computed again after kSendToNameCacheMs.
    CWString GetDisplayName(ISendToServices& services, bool bUsePlayingNowTerm);
    // 1 when the target can still be used; resets a target that will never be usable again.
    int Validate(ISendToServices& services);

    // The number a Play or Playlist target holds (0 for an empty text).
    int GetTargetNumber() const { return ParseLeadingInt(m_strTarget); }
    int GetDetailNumber() const { return ParseLeadingInt(m_strDetail); }

    int m_nKind = eSendToNone;
    CWString m_strTarget;
    CWString m_strDetail;
    int m_nZoneIndex = -1;
    int m_nSourcePlaylistId = -1;

private:
    void ClearNameCache();
    CWString ComputeDisplayName(ISendToServices& services, bool bUsePlayingNowTerm) const;

    CWString m_strCachedName;
    uint32_t m_nCacheTick = 0;
};

// The full-screen interface's file roller knows its play commands by this name.
using CFileCommand = CSendToInfo;

// The action window's file list page knows its destination by this name.
using CFileCommandTarget = CSendToInfo;

// The names of the kinds, of the play actions (with empty entries as dividers after "Play All",
// "Play (as radio)" and "Add (to beginning)" when asked) and the playlist file types.
void GetSendToKindNames(CWStringArray& aNames);
void GetPlayActionNames(bool bWithDividers, CWStringArray& aNames, const CWString& strPlayingNowTerm);
void GetPlaylistFileTypes(CWStringArray& aTypes);
