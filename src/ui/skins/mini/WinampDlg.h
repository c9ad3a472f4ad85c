#pragma once
// CWinampDlg: the classic mini view's main window. It draws the player face of a classic player
// skin (CWinampSkin), scrolls the track title, shows short texts while a slider is dragged and
// turns clicks and drags into player commands of the current zone.
// Thread: the UI thread.

#include <array>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/afx/Wnd.h"
#include "ui/skins/mini/SkinnedPlayerWnd.h"

class CWinampEQDlg;
class CWinampPLDlg;
class CWinampSkin;
class IMiniPlayerZone;

inline constexpr int kWinampWidth = 275;
inline constexpr int kWinampHeight = 116;
// Where the face puts its parts (client coordinates, right and bottom exclusive).
inline constexpr RECT kWinampTitleBar{0, 0, 275, 14};
inline constexpr RECT kWinampTitleText{109, 26, 265, 33};
inline constexpr RECT kWinampVolumeSlider{107, 57, 172, 70};
inline constexpr RECT kWinampBalanceSlider{177, 57, 215, 70};
inline constexpr RECT kWinampEqualizerButton{219, 58, 242, 70};
inline constexpr RECT kWinampPlaylistButton{242, 58, 265, 70};
inline constexpr RECT kWinampPositionBar{16, 72, 264, 82};
inline constexpr RECT kWinampControlButtons{16, 88, 130, 106};
inline constexpr RECT kWinampEjectButton{136, 89, 157, 105};
inline constexpr RECT kWinampShuffleButton{164, 89, 210, 104};
inline constexpr RECT kWinampRepeatButton{209, 89, 237, 104};
inline constexpr RECT kWinampCloseButton{264, 3, 273, 12};
inline constexpr RECT kWinampMinimizeButton{244, 3, 253, 12};
inline constexpr RECT kWinampShadeButton{254, 3, 263, 12};
inline constexpr RECT kWinampOptionsHitArea{0, 0, 14, 14};
// The skin's logo corner: a click opens the skin manager.
inline constexpr RECT kWinampLogoCorner{249, 89, 267, 107};
inline constexpr int kWinampShadeHeight = 14;

// The parts that window-shade mode moves.
struct SWinampLayout {
    SIZE size;
    RECT rcDisplay;
    RECT rcPositionBar;
    RECT rcControlButtons;
    RECT rcEjectButton;
    // The width of one control button's cell.
    int nButtonWidth;
};
inline constexpr SWinampLayout kWinampNormalLayout{
    {kWinampWidth, kWinampHeight}, {24, 42, 100, 58}, {16, 72, 264, 82}, {16, 88, 130, 106}, {136, 89, 157, 105}, 23};
inline constexpr SWinampLayout kWinampShadeLayout{
    {kWinampWidth, kWinampShadeHeight}, {79, 4, 117, 11}, {226, 4, 243, 11}, {168, 0, 213, 14}, {214, 0, 225, 14}, 9};

// The options menu's items.
enum EWinampMenuItem : int {
    eWinampMenuOpenFile = 1000,
    eWinampMenuOpenStream = 1001,
    eWinampMenuSkinManager = 1002,
    eWinampMenuPlaylist = 1100,
    eWinampMenuEqualizer = 1101,
    eWinampMenuAlwaysOnTop = 1500,
    eWinampMenuReturn = 2000,
    eWinampMenuExit = 2001,
};
// Titles up to this many characters stand still; longer ones scroll.
inline constexpr int kWinampTitleCells = 30;
inline constexpr unsigned kWinampScrollMs = 160;

class CWinampDlg final : public CWnd, public IClassicSkinView {
public:
    explicit CWinampDlg(IMiniPlayerZone& zone);
    ~CWinampDlg() override;

    // IClassicSkinView: Open loads the current mini skin and shows the window (false, and no
    // window, when the skin cannot be loaded).
    bool Open() override;
    void Show(bool bShow) override;
    bool IsVisible() const override;
    void OnPlayerNotify(int nFlags) override;

    // The text the title shows now, and the title made from the player.
    const CWString& GetDisplayedTitle() const { return m_strDisplayedTitle; }
    CWString BuildTitle();
    // One step of the title's scrolling (the 160 ms timer).
    void ScrollTitle();
    // Draws the whole face into the DC (the shaded bar in window-shade mode).
    void PaintFace(HDC hDC);
    // Window-shade mode: the face shrinks to its title bar, the docked windows below follow.
    void SetShade(bool bOn);
    bool IsShaded() const { return m_bShade; }
    const SWinampLayout& GetLayout() const { return m_bShade ? kWinampShadeLayout : kWinampNormalLayout; }
    // Runs an item of the options menu.
    void RunMenuItem(int nId);
    bool IsAlwaysOnTop() const { return m_bAlwaysOnTop; }
    void ShowMessage(const CWString& strText, bool bClear);

    // The equalizer's and the playlist's window: shown or hidden, remembered, the face repainted.
    void ShowEqualizer(bool bShow);
    void ShowPlaylist(bool bShow);
    bool IsEqualizerShown() const { return m_bEqualizerShown; }
    bool IsPlaylistShown() const { return m_bPlaylistShown; }
    CWinampEQDlg* GetEqualizerWindow() const { return m_spEqualizer.get(); }
    CWinampPLDlg* GetPlaylistWindow() const { return m_spPlaylist.get(); }

    // A slider of another window of the group is dragged: its texts show in the title.
    void BeginTransientText() { m_bTransient = true; }
    // The zone's volume (0..1) and balance (-1..1), with their texts; the balance snaps to the
    // centre near it when asked.
    void SetVolume(double dVolume);
    void SetBalance(double dBalance, bool bSnapToCentre);
    // The player keys of the group's windows; true when the key was consumed.
    bool OnClassicKey(UINT nVirtualKey);
    // The control buttons 0..5 (previous, play, pause, stop, next, eject).
    void ButtonCommand(int nIndex);

    // Slider values from a mouse x (client coordinates), as a drag sets them.
    void SetVolumeAt(int x);
    void SetBalanceAt(int x);
    void SetPositionAt(int x, bool bCommit);
    double GetVolume() const { return m_dVolume; }
    double GetBalance() const { return m_dBalance; }

    // The mouse as the window receives it (client coordinates).
    void OnLeftButtonDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnLeftButtonUp(POINT pt);
    void OnDoubleClick(POINT pt);
    void OnWheel(int nDelta);

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    enum EPressed : int {
        ePressedNone = -1,
        ePressedButton0 = 0, // the five control buttons 0..4
        ePressedEject = 5,
        ePressedShuffle,
        ePressedRepeat,
        ePressedEqualizer,
        ePressedPlaylist,
        ePressedClose,
        ePressedShade,
        ePressedMinimize,
        ePressedOptions,
    };
    enum EDrag : int { eDragNone, eDragVolume, eDragBalance, eDragWindow, eDragSeek, eDragTitle };

    void ReadPlayerValues();
    void HitTest(bool bStart, POINT pt);
    bool ReleaseButtons();
    void OnClick(POINT pt);
    void CreateGroupWindows();
    // The title turned by the scroll position, and the loop it turns (empty when it stands).
    void SetScrolledTitle(const CWString& strTitle);
    void RepaintEqualizer();
    void StartGroupDrag();
    void DragGroup();
    void SaveSettings();
    void ShowVolumeText();
    void ShowBalanceText();
    void ShowSeekText();
    void ShowTransient(const CWString& strText);
    void OnPaint();
    void PaintShade(HDC hDC);
    // Everything of the face but the title.
    void PaintFaceParts(HDC hDC, bool bActive);
    void FreeFaceCache();
    void PaintTitleBarButtons(HDC hDC);
    void ShowMenu();
    void SendToFrame(int nCode, intptr_t nParam = 0);
    void ApplyRegion();
    void PlaceDisplay();
    // The engine's display shows while the program is active and hides while it is not.
    void ShowDisplayIfActive(bool bActive);
    void Repaint();
    bool IsZoneActive();

    IMiniPlayerZone& m_zone;
    std::unique_ptr<CWinampSkin> m_spSkin;
    std::unique_ptr<CWinampEQDlg> m_spEqualizer;
    std::unique_ptr<CWinampPLDlg> m_spPlaylist;
    bool m_bEqualizerShown = true;
    bool m_bPlaylistShown = true;
    // The windows that move with the main window while it is dragged, and the others.
    std::vector<HWND> m_ahMoving;
    std::vector<HWND> m_ahOthers;
    CWString m_strTransient;
    bool m_bTransient = false;
    double m_dVolume = 0.0;
    double m_dBalance = 0.0;
    int m_nLength = 0;
    int m_nPosition = 0;
    int m_nBitRate = 0;
    int m_nSampleRate = 0;
    int m_nChannels = 0;
    int m_nPlayState = 0;
    int m_nPressed = ePressedNone;
    EDrag m_eDrag = eDragNone;
    POINT m_ptGrab{};
    POINT m_ptDown{};
    int m_nScroll = 0;
    int m_nScrollAtPress = 0;
    // A dragged title rests until this tick.
    ULONGLONG m_nScrollPauseUntil = 0;
    CWString m_strDisplayedTitle;
    CWString m_strTitleLoop;
    bool m_bOpened = false;
    // The face without its title, and what it showed when it was composed.
    HDC m_hFaceDC = nullptr;
    HBITMAP m_hFaceBitmap = nullptr;
    HGDIOBJ m_hFaceOld = nullptr;
    std::array<int, 13> m_anFaceState{};
    bool m_bFaceValid = false;
    bool m_bInactiveTransparent = false;
    bool m_bShade = false;
    bool m_bAlwaysOnTop = false;
};

// The classic window's texts while a slider is dragged.
CWString ClassicVolumeText(double dVolume);
CWString ClassicBalanceText(double dBalance);
// The title as it shows after nSteps scroll steps from the start (unchanged when it fits).
CWString ScrolledTitle(const CWString& strTitle, int& nScroll);
