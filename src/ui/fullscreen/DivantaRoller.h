#pragma once
// CDivantaRoller: the full-screen interface's horizontal strip of captioned choices, the base of
// the navigation roller, its sub-rollers and the keyboard chooser. It keeps its entries, lays
// them out side by side around the current one (a wrapping roller as a closed ring), turns the
// interface's action codes into steps and activation, and hands the focused and the chosen entry
// to the derived roller. A sub-roller (one with a parent) may start with "Back" and a blank
// entry; moving left from its first entry gives the focus back to the parent.
//
// Each entry is shown by a list item of the roller's own list (CDivantaRollerListItem), at the
// place the roller lays it out: the current entry of an active roller over the skin's selected
// list picture, the others' text dimmed to half (active) or a quarter (inactive).
//
// Rulings:
// - The roller is its own screen: it takes the actions and the focus, and its list only shows
//   the entries, neither focusable nor clickable.
// - Resting on an entry that activates after a delay is checked on each frame (OnFrame).
// Thread: the UI thread.

#include <memory>

#include "core/Stopwatch.h"
#include "platform/gdi/WinGdi.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/fullscreen/DivantaScreenObject.h"
#include "ui/fullscreen/ItemRoller.h"

inline constexpr int kDivantaRollerBackId = -1001;
inline constexpr int kDivantaRollerBlankId = -1000;
// Steps closer together than this neither wrap nor leave the ends.
inline constexpr double kDivantaRollerWrapMs = 500.0;
inline constexpr double kDivantaRollerRestMs = 350.0;

class CDivantaScreenObjectList;

class CDivantaRoller;

// The list item of the roller's entry at its index.
class CDivantaRollerListItem final : public CDivantaScreenObject {
public:
    CDivantaRollerListItem(CDivantaTheme* pTheme, CDivantaRoller* pRoller) : m_pTheme(pTheme), m_pRoller(pRoller) {}

    int GetKind() const override { return eDivantaObjectImageOnRequest; }
    int Draw(int nWidth, int nHeight, VXPaintImage* pImage) override;
    SIZE GetSize(const VXRect& rcView) override;
    // Where the roller laid the entry out; empty for an entry it left out.
    VXRect GetRect() const override;

private:
    CDivantaTheme* m_pTheme;
    CDivantaRoller* m_pRoller;
};

class CDivantaRoller : public CDivantaScreen {
public:
    CDivantaRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent, int nSizeLevel);
    ~CDivantaRoller() override;

    // Rebuilds the entries (bRebuild) and shows the roller in the rectangle (bShow); an empty
    // rectangle hides it.
    virtual int Update(const VXRect& rc, int bRebuild, int bShow, int bUpdateWhenHidden);
    int HandleAction(int nAction, int nParam) override;
    // Past the current entry's edge, as a list's arrow leaves it.
    POINT GetLeavingPoint(int dx, int dy) const override;
    int ActivateCurrent();
    int GetEntryCount() const { return int(m_aEntries.size()); }
    int GetSelectedIndex() const { return m_nSelected; }
    CDivantaRollerItem* GetEntry(int nIndex) const;
    CDivantaRollerItem* GetCurrentEntry() const { return GetEntry(m_nSelected); }
    CWString GetCurrentCaption() const;
    int ActivateScreen();
    // Whether the roller's screen is the active one.
    int IsShown() const { return m_spList && IsActive(); }
    int HasList() const { return m_spList ? 1 : 0; }
    int GetLineHeight() const;
    CDivantaRoller* GetParent() const { return m_pParent; }
    // The list's selection moves (announced as a selection change); 0 when it did not.
    int SetSelection(int nIndex);
    // A step of the selection, wrapping only after a pause.
    int Step(int nDelta);
    // Lays the entries out again in the roller's rectangle.
    void Relayout();
    // An entry activated once the selection rested on it for the delay.
    void ActivateSelectionAfter(double fMs);
    void OnFrame();
    void Draw(HDC hdc);
    // The width an entry takes in the strip.
    int MeasureEntry(int nIndex) const;

    virtual void OnChildClosed(CDivantaRoller* /*pChild*/) {}
    virtual void OnChildDone(CDivantaRoller* /*pChild*/) {}

    int m_bHasBackEntries = 0;
    int m_bWraps = 1;
    int m_bForwardPageActions = 0;
    int m_bLeftAnchored = 0;

protected:
    friend class CDivantaRollerListItem;
    virtual void BuildEntries(CDivantaRollerItems& /*aEntries*/, int& /*nSelected*/) {}
    virtual void OnEntryFocused(CDivantaRollerItem& /*entry*/) {}
    virtual void ExecuteEntry(CDivantaRollerItem& /*entry*/) {}
    virtual int KeepsSelectionLook() const { return 1; }
    int GetFirstEntryIndex() const { return m_bHasBackEntries ? 2 : 0; }
    virtual void OnLayout();
    virtual void AfterLayout() {}
    int OnActiveChanged() override;
    void OnSelectionChanged(int nNew);
    HFONT GetEntryFont(bool bSelected) const;

    CDivantaRoller* m_pParent;
    int m_nSizeLevel;
    CDivantaRollerItems m_aEntries;
    int m_nSelected = -1;

private:
    // The list holds one item per entry.
    void SyncListItems();

    std::unique_ptr<CDivantaScreenObjectList> m_spList;
    int m_bSelecting = 0;
    int m_bUpdateWhenHidden = 1;
    CStopwatch m_stepTimer;
    int m_nRestIndex = -1;
    double m_fRestMs = 0.0;
    CStopwatch m_restTimer;
};
