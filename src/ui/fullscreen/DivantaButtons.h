#pragma once
// The full-screen interface's buttons. CDivantaButtonBar: the column of navigation buttons
// beside the menu list ("Home", "Back", the commands that suit the level, the playing-now
// button and the "Show Controls"/"Hide Controls" toggle that adds the transport buttons); at
// home it shows the home entries, and a full-screen plug-in may fill it itself. Enter on a
// button carries out its entry. CDivantaPlayerControls: the fixed row of nine transport
// buttons, with the focused button's name above it. CDivantaButtonObject: one button of the
// bar, its entry the button's command; the playing-now button grows by a 16:9 room below its
// caption while the zone shows video, and puts the video there once it has stood still for half
// a second.
//
// Rulings:
// - Both are screens of their own and draw their buttons with the 2D drawing layer (the skin's
//   button picture, or the player-control pictures): the bar lays its button objects out down
//   its column itself rather than through an on-screen list, and tells them each frame whether
//   they are wholly shown.
// - The bar shows where the skin's layout has a "Buttons" area, the controls where it has a
//   "PlayerControls" area.
// - A plug-in's button sends its value to the current plug-in as its "Plugin Command"; a
//   screen action goes to the menu list.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/Stopwatch.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/WinGdi.h"
#include "ui/fullscreen/DivantaPluginAbi.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/fullscreen/DivantaScreenObject.h"
#include "ui/fullscreen/ItemRoller.h"

inline constexpr int kDivantaActionMarkAll = 18;
inline constexpr int kDivantaActionUnmarkAll = 19;
inline constexpr int kDivantaActionToggleControls = 30;
inline constexpr int kDivantaPlayerControlCount = 9;

class CDivantaButtonObject final : public CDivantaScreenObject, public CDivantaEntry {
public:
    // Copies the entry when one is given.
    CDivantaButtonObject(CDivantaTheme* pTheme, const CDivantaEntry* pEntry, int bIsControl);

    int GetKind() const override { return eDivantaObjectImageOnRequest; }
    // The caption's band and margins; the playing-now button adds a 16:9 room of the view's
    // inner width while the zone shows video. The width is the bar's.
    SIZE GetSize(const VXRect& rcView) override;
    // Visible: the button lies wholly inside the bar. Only the playing-now button acts.
    void Update(bool bVisible, bool bDirty) override;
    void SetRect(const VXRect& rc) override { m_rc = rc; }
    VXRect GetRect() const override { return m_rc; }
    void Paint(HDC hdc, bool bFocused) const;

    int IsControl() const { return m_bIsControl; }
    bool IsPlayingNowButton() const;
    // Where the preview last asked the video to be; empty without one.
    const VXRect& GetVideoRect() const { return m_rcVideo; }

private:
    // The caption drawn once into a picture of its own, copied onto each frame: laying out the
    // text anew each frame would cost most of the frame.
    struct SCaption {
        CWString strText;
        SIZE size{0, 0};
        COLORREF crText = 0;
        HFONT hFont = nullptr;
        std::unique_ptr<VXPaintImage> spPicture;
    };

    VXRect PreviewRect(bool bVisible) const;
    const VXPaintImage* CaptionPicture(const CWString& strText, SIZE size, COLORREF crText, HFONT hFont,
                                       bool bFocused) const;

    CDivantaTheme* m_pTheme;
    int m_bIsControl;
    VXRect m_rc;
    VXRect m_rcVideo;
    bool m_bVideoPending = false;
    CStopwatch m_stableTimer;
    // Focused and not.
    mutable SCaption m_aCaptions[2];
};

class CDivantaButtonBar final : public CDivantaScreen, public IDivantaButtonSink {
public:
    explicit CDivantaButtonBar(CDivantaTheme* pTheme);

    // Rebuilds the buttons for the current level and lays them out in the rectangle; 1.
    int Update(const VXRect& rc);
    // The display text of the focused button, or empty.
    CWString GetCurrentName() const;
    void AddEntryButton(const CDivantaEntry& entry, int bIsControl);
    // Drops the trailing transport buttons (bRemoveOld), names the toggle and adds them again
    // while they are shown; bReapply lays the column out again.
    void UpdateControls(int bRemoveOld, int bReapply);
    int HandleAction(int nAction, int nParam) override;
    // Past the focused button's edge, as a list's arrow leaves it.
    POINT GetLeavingPoint(int dx, int dy) const override;
    // Each frame: the buttons hear whether they are shown; the column is laid out again when
    // the zone starts or stops showing video.
    void OnFrame();
    void Draw(HDC hdc);

    int GetButtonCount() const { return int(m_aspButtons.size()); }
    const CDivantaEntry& GetButton(int nIndex) const { return *m_aspButtons[size_t(nIndex)]; }
    const CDivantaButtonObject& GetButtonObject(int nIndex) const { return *m_aspButtons[size_t(nIndex)]; }
    int IsControlButton(int nIndex) const { return m_aspButtons[size_t(nIndex)]->IsControl(); }
    VXRect GetButtonRect(int nIndex) const { return m_aspButtons[size_t(nIndex)]->GetRect(); }
    int GetSelectedIndex() const { return m_nSelected; }
    int SetSelection(int nIndex);
    // The focused button as a counted token, and back: a level keeps its buttons' place.
    CWString GetStateText() const;
    void SetStateText(const CWString& strText);
    int GetUpdateCount() const { return m_nUpdateCount; }
    // The transport buttons' flag, shared by every bar.
    static int AreControlsShown();
    static void SetControlsShown(int bShown);
    // The caption a button shows: its name, or for a command its command's text.
    static CWString DisplayText(const CDivantaEntry& entry);
    // The playing zone shows pictures now.
    static bool ZoneShowsVideo();

    // ---- The plug-ins' sink
    int ClearButtons() override;
    int AddDefaultButtons() override;
    int Reserved() override { return 0; }
    int AddButton(const char16_t* pszName, const char16_t* pszValue, int bSelect) override;

private:
    void AddLevelButtons();
    void AddPageButtons();
    void LayOut();
    int ActivateCurrent();
    int IndexAt(POINT pt) const;

    std::vector<std::unique_ptr<CDivantaButtonObject>> m_aspButtons;
    bool m_bLaidOutWithVideo = false;
    int m_nSelected = -1;
    // The first button the column shows.
    int m_nFirstShown = 0;
    int m_bSelecting = 0;
    int m_nUpdateCount = 0;
};

class CDivantaPlayerControls final : public CDivantaScreen {
public:
    explicit CDivantaPlayerControls(CDivantaTheme* pTheme);

    // Lays the nine buttons out along the bottom of the rectangle, the caption above them.
    int Update(const VXRect& rc);
    int HandleAction(int nAction, int nParam) override;
    // Past the focused button's edge, as a list's arrow leaves it.
    POINT GetLeavingPoint(int dx, int dy) const override;
    void Draw(HDC hdc);
    int GetSelectedIndex() const { return m_nSelected; }
    int SetSelection(int nIndex);
    const VXRect& GetButtonRect(int nIndex) const { return m_arcButtons[size_t(nIndex)]; }
    // The focused button's name as its caption shows it.
    CWString GetCaption() const;
    // Carries out the button at the index; 1.
    static int Execute(CDivantaTheme* pTheme, int nIndex);

private:
    int IndexAt(POINT pt) const;

    int m_nSelected = 0;
    VXRect m_rcCaption;
    VXRect m_rcCaptionText;
    VXRect m_arcButtons[kDivantaPlayerControlCount];
};
