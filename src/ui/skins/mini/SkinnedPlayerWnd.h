#pragma once
// CSkinnedPlayerWnd: the program as a skinned mini player. It opens the chosen mini skin (a
// Tessark skin folder with "main.xml"; a classic player skin is shown by the classic view),
// hosts the skin engine (its buttons and sliders become player commands) and pushes the
// player's state into the skin at every player notice.
// Thread: the UI thread.

#include <cstdint>
#include <memory>

#include "app/core/UICore.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CMiniViewPlaylistCtrl;
class CTessarkWnd;
class CTessarkItem;
class CTessarkPlaceholder;
class CTessarkSlider;
struct CTessarkStyle;
class IMiniPlayerZone;
class IClassicSkinView;

// The numbered settings of the mini views: always on top, translucent while inactive.
inline constexpr int kAlwaysOnTopSetting = 4;
inline constexpr int kInactiveTransparentSetting = 5;

// Player notice bits.
inline constexpr int kMiniNotifyPlayState = 0x01;
inline constexpr int kMiniNotifyMixer = 0x02;
inline constexpr int kMiniNotifyPosition = 0x04;
inline constexpr int kMiniNotifyEqualizer = 0x10;
inline constexpr int kMiniNotifyTrack = 0x40;

// The classic player skin's windows as the mini player drives them.
class IClassicSkinView {
public:
    virtual ~IClassicSkinView() = default;
    virtual bool Open() = 0;
    virtual void Show(bool bShow) = 0;
    virtual bool IsVisible() const = 0;
    virtual void OnPlayerNotify(int nFlags) = 0;
};

class CSkinnedPlayerWnd : public IHVSkinMiniPlayer {
public:
    // The zone is observed, not owned; it outlives the player.
    explicit CSkinnedPlayerWnd(IMiniPlayerZone& zone);
    ~CSkinnedPlayerWnd() override;
    CSkinnedPlayerWnd(const CSkinnedPlayerWnd&) = delete;
    CSkinnedPlayerWnd& operator=(const CSkinnedPlayerWnd&) = delete;

    // 1 when the chosen skin opened; a Tessark skin that fails gives the previous one another try.
    int OpenSkin();
    void CloseSkin();
    void ShowOrHide(bool bHide);
    // The skin engine's host callback (see TessarkHostCallback).
    intptr_t ExecuteSkinCommand(int nKind, CTessarkWnd* pWnd, int nCode, CTessarkItem* pItem);
    void ExecuteSkinCommand(const CWString& strCommand) override { ExecuteButton(strCommand); }
    void UpdateSkinState(int nFlags);
    void ApplyAlwaysOnTop();
    void ApplyWindowSettings() override;
    // The tracklist scrolled: the "TracklistPosition" slider follows it.
    void PublishTracklistPosition();
    CMiniViewPlaylistCtrl* GetTracklist() const { return m_spTracklist.get(); }
    HWND GetAttachedDisplay() const { return m_hAttachedDisplay; }
    void OnPlayerNotify(intptr_t nParam) override { UpdateSkinState(static_cast<int>(nParam)); }
    void LeaveSkinMode() override { ShowOrHide(false); }

    bool IsTessarkSkinOpen() const { return m_bTessarkSkin; }
    IClassicSkinView* GetClassicView() const { return m_spClassicView.get(); }

protected:
    // Where slider positions and events reach the skin; tests watch them.
    virtual void SetSkinSlider(const CWString& strName, double dPosition);
    virtual void PostSkinEvent(const CWString& strEvent);
    virtual std::unique_ptr<IClassicSkinView> MakeClassicView();
    // The mini player's menu at the screen point, in the skin's menu style; the program's
    // user interface shows it (nothing here).
    virtual void ShowSkinMenu(POINT /*ptScreen*/, const CTessarkStyle* /*pStyle*/) {}
    // Files dropped on the window (the skin's main window) reach the player; null lets go of
    // the window that took them.
    virtual void AcceptDrops(HWND /*hWnd*/) {}

private:
    int OpenSkinAttempt(bool bFallback);
    int OpenTessarkSkin(const CWString& strFolder, bool bFallback);
    int OpenClassicSkin();
    void ExecuteButton(const CWString& strCommand);
    void MoveSlider(const CWString& strName, double dPosition);
    void RestoreSkin();
    intptr_t CreatePlaceholder(CTessarkWnd* pWnd, int nCode, CTessarkPlaceholder& placeholder);
    void AttachDisplay(CTessarkWnd* pWnd, const CTessarkPlaceholder& placeholder);
    void CreateTracklist(CTessarkWnd* pWnd, CTessarkPlaceholder& placeholder);
    void ScrollTracklistTo(const CTessarkSlider& slider);
    void DestroyTracklist();

    IMiniPlayerZone& m_zone;
    bool m_bTessarkSkin = false;
    std::unique_ptr<IClassicSkinView> m_spClassicView;
    CWString m_strCurrentSkinFolder;
    // The list of a "Tracklist" placeholder and the skin window that shows the engine's
    // display (the first "Visualization" placeholder takes it).
    std::unique_ptr<CMiniViewPlaylistCtrl> m_spTracklist;
    HWND m_hAttachedDisplay = nullptr;
};

// The equalizer band a slider's name sets: the number after "EqSlider", 2 for "BassSlider...",
// 9 for "TrebleSlider..."; -1 for another name.
int EqualizerBandOfSlider(const CWString& strName);
// The player's balance for a slider position 0..1.
double BalanceOfSliderPosition(double dPosition);
