#pragma once
// CPlayerBarWnd: what every player bar shares. It drives one player zone (-1: the current
// one) through the command bus: play/pause (a click while something plays waits 100 ms on
// timer 8001 so that a double click can stop instead), stop, previous and next (holding them
// moves the position slider's drag value; the seek follows the release), seeking by the
// position slider, the volume slider and mute, the wheel (seek over the position slider, volume
// elsewhere), tooltips. It reads the zone's state directly, paints its background, items and
// sliders, and keeps the display's two lines (title and status) from its templates. The
// periodic 34004 notice of the zone repaints only the parts of the display that changed.
// The layout is the derived bar's.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/MenuSection.h"
#include "app/core/UICore.h"
#include "core/WString.h"
#include "system/commands/HVCommand.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/OffscreenImage.h"
#include "ui/framework/SliderModel.h"
#include "ui/main/bars/SkinBarWnd.h"
#include "ui/main/playerbar/PlayerBarTemplates.h"

class CDisplayVisualizationThread;
class VXCommandHandler;
class CMediaFile;
class CVXImage;
class CSkinButtonItem;
class CPlayerZone;
class VXTextScroller;
class VXToolbarHost;
class VXToolbarWnd;

// The bar's timers.
inline constexpr UINT_PTR kPlayerBarPlayClickTimer = 8001;
inline constexpr UINT kPlayerBarPlayClickMs = 100;
inline constexpr UINT_PTR kPlayerBarVolumeTimer = 8002;
inline constexpr UINT kPlayerBarVolumeTimerMs = 250;
inline constexpr DWORD kPlayerBarVolumeFeedbackMs = 750;
inline constexpr DWORD kPlayerBarMouseMoveMs = 50;
inline constexpr UINT_PTR kPlayerBarVisualizationTimer = 8003;
inline constexpr UINT kPlayerBarVisualizationTimerMs = 5000;
// A visualization thread idle this long goes unless the zone still plays.
inline constexpr int kPlayerBarVisualizationIdleMs = 10000;
inline constexpr char16_t kShowVisualizationsSetting[] = u"Player Window - Show Visualizations (1)";

// The parameter of a command for the zone: 0 for the current zone (-1), else the zone index +
// 1 in the top byte.
intptr_t PlayerBarZoneParam(int nZoneIndex);
// The seconds one hold repeat moves the drag value after nHeldMs: 2^(t/1000), whole, at most 20.
int HoldSeekStep(double dHeldMs);

class CPlayerBarWnd : public CSkinBarWnd, public IHVClassicalModeDisplay, private IPlayerBarFieldSource {
public:
    enum EItem { Play, Stop, Previous, Next, Continuous, Shuffle, Sonwerk, Minimize, Maximize, Close, Mute, Logo };
    static constexpr int c_nItemCount = 12;

    CPlayerBarWnd();
    ~CPlayerBarWnd() override;

    const char* GetTypeName() const override { return "CPlayerBarWnd"; }
    // A child of the parent, class "Vantrel Owner Draw Class", visible, empty rectangle.
    bool Create(const VXWndRef& refParent);
    // The zone shown (-1: the player core's current zone) and that zone; null when none.
    void SetZoneIndex(int nZoneIndex) { m_nZoneIndex = nZoneIndex; }
    int GetZoneIndex() const { return m_nZoneIndex; }
    CPlayerZone* GetZone() const;
    // 2 while the zone starts, else the engine's state; 0 without zone or engine.
    int GetZoneState() const;

    // (-1, the height of "MainFrame"::<player-area item>).
    VXSize GetIdealSize() override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    CWString GetToolTipText(VXPoint pt) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    void OnItemHoldRepeat(int nIndex, VXSkinItem* pItem, double dElapsedMs) override;
    void LayoutChildren(VXLayoutRect& area) override;

    virtual int SetDisplayFont(HFONT hFont, bool bRepaint);
    virtual CMediaFile* GetNowPlayingFile(bool bNext);
    virtual int GetShowRatings() { return 0; }
    // The analysers' setting, on by default; a change lays the bar out again.
    int GetShowVisualizations() const;
    void SetShowVisualizations(bool bOn);
    virtual void SetShowRatings(bool /*bOn*/) {}
    int IsRatingShown() const { return m_bRatingShown; }
    virtual int GetAlternateDisplay() { return m_bAlternateDisplay; }
    virtual void SetAlternateDisplay(bool bOn);
    virtual int OnNotification(int nCode, intptr_t nParam);
    virtual void Layout() = 0;
    virtual void InvalidateDisplay();
    virtual int RefreshDisplay();
    virtual int IsDisplayTextItem(VXSkinItem* /*pItem*/) { return 0; }
    virtual int StartTextScroll(VXSkinItem* pItem);
    virtual void SetNextFileMode(int nMode) { m_nNextFileMode = nMode; }
    virtual void CreateItems();
    virtual int UpdateDisplayItems(VXDrawContext& /*dc*/, const VXRect& /*rc*/) { return 1; }
    virtual int PaintBackground();
    virtual int ShowsPositionSlider(int /*nState*/) { return 1; }
    virtual int ChecksPlaylistForSkip() { return 0; }
    // Whether the point (client coordinates) lies on the display: left and top edges inside,
    // right and bottom outside; nothing before the first layout sets the display.
    virtual bool IsPointOnDisplay(int x, int y);
    virtual bool UsesStoppedPictureRect(int nState) { return nState == 0; }
    virtual int HoldSendsSeekCommands() { return 0; }
    // A part of the display the periodic update repaints on its own: what a paint would show
    // there now and the rectangles it covers.
    struct SDisplayPart {
        CWString strShown;
        std::vector<VXRect> aRects;
        // Whether pPainted (null: the whole bar) covers all of the part's rectangles.
        bool IsCoveredBy(const VXRect* pPainted) const;
    };
    // The whole display as one part: the texts, and the position slider's values. A part's text
    // is built only when pCovering (null: the whole bar) covers the part whole.
    virtual std::vector<SDisplayPart> DescribeDisplayParts(const VXRect* pCovering);
    // Asks for the repaint of a part DescribeDisplayParts gave.
    virtual void InvalidateDisplayPart(const SDisplayPart& /*part*/) { InvalidateDisplay(); }
    // The zone's state and the position slider's values as a paint would show them now.
    CWString DescribePositionSlider();
    // The position slider's rectangle grown by the thumb's reach.
    VXRect PositionSliderPaintRect() const;

    // Moves the main window's search box (not owned; null: none) under this bar, whose layout
    // then places it.
    void HostSearchBox(VXWnd* pSearchBox);
    bool IsHostingSearchBox() const;
    // Whether the bar takes the search box also when it is made in the slim view.
    virtual bool HostsSearchBoxInSlimView() const { return false; }
    // The hosted search box searches at once, as Enter in it does.
    void RunHostedSearch();
    // The host a menu bar made as this bar's child paints through; null: the bar places no
    // menu bar, which then stands in the main window's own strip.
    virtual VXToolbarHost* GetMenuBarHost() { return nullptr; }
    // The menu bar (not owned; null: none), a child of this bar whose layout places it.
    virtual void HostMenuBar(VXToolbarWnd* pMenuBar) { m_pMenuBar = pMenuBar; }
    bool IsHostingMenuBar() const;

    // ---- The display's texts
    // Reads the six templates and the alternate-display setting; empties the caches.
    void LoadTemplates();
    // The two texts for the zone's state; bShown is set when the playing templates were used.
    void GetDisplayTexts(CWString& strTitle, CWString& strStatus, int& bShown);
    void ExpandTemplate(CMediaFile* pFile, const CWString& strTemplate, CWString& strOut);
    // A display item's "Visible" and "Text" (the skinned bars' display items).
    // The text ApplyDisplayItem gives an item: the playing template for the shown file, else
    // the other one.
    CWString GetDisplayItemText(const CWString& strPlaying, const CWString& strOther, bool bNext);
    // The display's texts as its templates give them now, a line each (the variants' own lines
    // too): the periodic update repaints only when they, or the position slider, differ from
    // what the display last painted.
    virtual void AppendDisplayTexts(CWString& strOut);
    void ApplyDisplayItem(VXSkinItem* pItem, const CWString& strPlaying, const CWString& strOther, bool bAlwaysVisible,
                          bool bNext);
    // Repaints all when forced or when the now-playing file changed.
    void CheckNowPlayingChanged(bool bForced);
    // The factory's display menu at the point (client coordinates); the templates are read
    // again afterwards, so edited ones take effect.
    void ShowDisplayMenu(VXPoint pt);
    // A menu of one section under the rectangle (client coordinates); nothing for no section.
    void ShowSectionMenu(std::unique_ptr<VXCommandHandler> spSection, const VXRect& rcClient);
    // Under the mute button, or the volume slider without one.
    void ShowVolumeMenu();
    // The display menu's "Classical" is the alternate display.
    int GetClassicalMode() const override { return m_bAlternateDisplay; }
    void SetClassicalMode(int nMode) override { SetAlternateDisplay(nMode != 0); }

    // ---- The analysers' thread
    // nMode -1: keep the thread while it is busy (idle less than 10000 ms), else keep or make
    // it while an analyser rectangle is set and the zone plays through the player module;
    // otherwise, and for nMode 0, stop it. A kept thread draws its analysers into the paint.
    void UpdateVisualizationThread(VXDrawContext* pDC, int nMode);
    CDisplayVisualizationThread* GetVisualizationThread() const { return m_spVisualization.get(); }
    const VXRect& GetLeftAnalyserRect() const { return m_rcLeftAnalyser; }
    const VXRect& GetRightAnalyserRect() const { return m_rcRightAnalyser; }

    CSkinButtonItem* GetItem(EItem eItem) const { return m_apItems[eItem]; }
    VXSliderModel* GetPositionSlider() const { return m_spPositionSlider.get(); }
    VXSliderModel* GetVolumeSlider() const { return m_spVolumeSlider.get(); }
    const VXRect& GetDisplayTextRect() const { return m_rcDisplayText; }
    const VXRect& GetPositionSliderRect() const { return m_rcPositionSlider; }
    const VXRect& GetVolumeSliderRect() const { return m_rcVolumeSlider; }
    const CPlayerBarTemplates& GetTemplates() const { return m_templates; }

protected:
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCreateChildren() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR nId) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonDown(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnSetFocus(const VXWndRef& refLosing) override;

    // The command bus (the tests record them instead).
    virtual LRESULT SendBarCommand(int nCode, intptr_t nParam);
    virtual BOOL PostBarCommand(int nCode, intptr_t nParam);

    // The item under the point, or -1.
    int ItemIndexAt(VXPoint pt) const;
    bool IsOnItem(VXPoint pt, EItem eItem) const;
    void RefreshVolumeState();
    void UpdateButtonStates();
    // Gives the keyboard focus to the bar, except (with bKeepForTransport) for a press on
    // play, next, previous or stop.
    virtual void TakeFocus(VXPoint pt, bool bKeepForTransport);

    VXRect m_rcClient;
    VXRect m_rcDisplayBackground;
    VXRect m_rcDisplayText;
    VXRect m_rcPlayingPicture;
    VXRect m_rcStoppedPicture;
    VXRect m_rcPositionSlider;
    VXRect m_rcVolumeSlider;
    // Empty when the bar shows no analysers.
    VXRect m_rcLeftAnalyser;
    VXRect m_rcRightAnalyser;
    int m_bDisplayPressed = 0;
    float m_fVolume = 0.0F;
    int m_bVolumeUnavailable = 0;
    int m_bMuted = 0;
    int m_nNextFileMode = 0;
    int m_bAlternateDisplay = 0;
    int m_bRatingShown = 0;
    ULONGLONG m_nLastMouseMove = 0;
    CWString m_strNowPlayingFile;
    // The zone's play source when the display last looked.
    int m_anPlaySource[2] = {0, 0};
    // Each display part as the last paint that covered it whole showed it; empty when a later
    // paint covered it in part.
    std::vector<CWString> m_aPaintedDisplay;
    std::unique_ptr<VXSkinSlider> m_spPositionSlider;
    std::unique_ptr<VXSkinSlider> m_spVolumeSlider;
    std::unique_ptr<VXTextScroller> m_spTextScroller;
    int m_nZoneIndex = -1;
    // The background: the frame's player-area item and the display's, at the client size.
    COffscreenImage m_paintBuffer;
    ULONGLONG m_nLastPaint = 0;
    // "image:Logo", loaded when first drawn.
    std::unique_ptr<CVXImage> m_spLogo;
    CSkinButtonItem* m_apItems[c_nItemCount] = {};
    VXWnd* m_pSearchBox = nullptr;
    VXToolbarWnd* m_pMenuBar = nullptr;

private:
    bool GetPseudoFieldValue(const CWString& strName, CWString& strValue) override;
    void OnPlayClickTimer();
    // The product's logo address or program (product text 45), when it names one.
    void RunLogoTarget();
    // Range and value from the now-playing state (0 to the duration in seconds).
    void SyncPositionSlider();
    void DrawPositionSlider(VXDrawContext& dc, int nState);
    void DrawVolumeSlider(VXDrawContext& dc);
    // The zone's cover in the playing or stopped picture rectangle (nothing for an empty one or
    // one outside the painted part), the logo where there is no cover.
    void DrawNowPlayingPicture(VXDrawContext& dc, int nState, const VXRect& rcPainted);
    // The cached volume and the slider's rectangle.
    void SyncVolumeSlider();
    void UpdateVolumeFeedback(CWString& strStatus);
    // Seconds of the position slider for the now-playing texts; -1 when not dragging.
    int SliderSeconds() const;
    // Repaints the display's parts that differ from what the last paint showed.
    void InvalidateChangedDisplay();
    // Notes what the paint of rcPainted showed of each display part.
    void NotePaintedDisplay(const VXRect& rcPainted);

    // Whether the zone plays through an engine that publishes visualization data.
    bool ZoneMayShowVisualization() const;
    // Whether a person can see the analysers now (the thread runs only then).
    bool AreAnalysersSeen() const;

    CPlayerBarTemplates m_templates;
    std::unique_ptr<CDisplayVisualizationThread> m_spVisualization;
    // Set while a template is being expanded: the file it reads.
    CMediaFile* m_pExpandFile = nullptr;
};
