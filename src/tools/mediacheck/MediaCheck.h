#pragma once
// CMediaCheck: what to do with a newly inserted disc. It keeps the user's action for each
// kind of disc ("New Media Action (AudioCD)" ... as "<action>,Ask" or "<action>,DoNotAsk"),
// tells a new disc from one the program burned itself, and, when the user wants to be asked,
// shows the "New Media Action" dialog. Short-lived: it reads the settings when made and writes
// them back when it goes.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <map>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

// Disc kinds as the disc analyzer reports them.
inline constexpr int kDiscAudioCD = 1;
inline constexpr int kDiscDVD = 2;
inline constexpr int kDiscDataCD = 3;
inline constexpr int kDiscEnhancedAudioCD = 4;
inline constexpr int kDiscBlankCD = 5;

inline constexpr char16_t kMediaActionLetWindowsHandle[] = u"Let Windows handle";
inline constexpr char16_t kMediaActionNothing[] = u"Nothing";
inline constexpr char16_t kMediaActionPlay[] = u"Play";
inline constexpr char16_t kMediaActionRip[] = u"Rip";
inline constexpr char16_t kMediaActionBurn[] = u"Burn";
inline constexpr char16_t kMediaActionAddToRipQueue[] = u"AddToRipQueue";

// The action window's "Rip Disc" page, as the check asks it.
enum class ERipPage {
    NotShown,
    ShownAutoRipOff, // also: its window is gone or it gives no answer
    ShownAutoRipOn,
};

// What the check needs of the rest of the program; every member may be empty.
struct SMediaCheckServices {
    // The kind of the disc in the drive; false when it cannot be examined.
    std::function<bool(const CWString& strDrive, int& nKind)> fnDetermineDiskType;
    std::function<ERipPage()> fnGetRipPage;
    // Shows the dialog for the kind and drive with the action and ask flag preset; true on OK
    // with both updated.
    std::function<bool(int nKind, const CWString& strDrive, CWString& strAction, int& nAsk)> fnAskUser;
};
void InstallMediaCheckServices(SMediaCheckServices services);

// The burner's disc: the volume serial of a disc the program burned, ignored once when it
// comes back (-1: none).
void SetBurnedVolumeToIgnore(int64_t nSerial);

class CMediaCheck {
public:
    CMediaCheck();
    virtual ~CMediaCheck();
    CMediaCheck(const CMediaCheck&) = delete;
    CMediaCheck& operator=(const CMediaCheck&) = delete;

    void LoadSettings();
    void SaveSettings();
    static CWStringArray GetActionChoices(int nKind);
    // The choices, the stored action's place among them (0 when not found from place 1) and
    // the ask flag (1 when none is stored).
    void LookupAction(int nKind, CWStringArray& astrChoices, int& nIndex, int& nAsk) const;
    CWString GetAction(int nKind) const;
    void SetAction(int nKind, const CWString& strAction, int nAsk);
    bool NeedToCheck() const;
    bool NewMediaInserted(const CWString& strDrive);
    bool DetermineDiskType(const CWString& strDrive, int& nKind);
    // TRUE when an action was decided for the disc in the drive.
    bool CheckForNewMedia(const CWString& strDrive, int& nKind, CWString& strAction);

private:
    void StoreAction(int nKind, const CWString& strAction, int nAsk);
    int GetAsk(int nKind) const;

    std::map<int, CWString> m_mapMediaTypeToAction;
    std::map<int, int> m_mapMediaTypeToAsk;
    CWString m_strDrive;
    CWString m_strAction;
    int m_nMediaType = 0;
    int m_bQueryUser = 0;
};

// The kind's text in the dialog: "audio CD", "DVD disk", "blank CD" or "data CD" (untranslated).
CWString GetDiscKindText(int nKind);
