#pragma once
// CDivantaStatusBar: the one-line strip of the layout's "Statusbar" region. Its messages are
// the items of a list one message wide (CDivantaStatusItem), shown one at a time, centred; every
// 3 seconds the list scrolls on to the next, from the last back to the first; one message stays
// still, none leaves the strip empty. It never takes the focus.
//
// Rulings:
// - The list is the bar's own, drawn where the window draws the bar, over the other lists.
// - A message that goes leaves at once rather than fading out over a quarter second: it fades
//   where it stood, and the next one would be read through it.
// Thread: the UI thread.

#include <memory>

#include "core/Stopwatch.h"
#include "core/WStringArray.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"
#include "ui/fullscreen/DivantaScreenObject.h"

class CDivantaTheme;
class CDivantaStatusBar;

inline constexpr uint64_t kDivantaStatusSwitchMs = 3000;

// One message of the bar; its index is the message's position.
class CDivantaStatusItem final : public CDivantaScreenObject {
public:
    CDivantaStatusItem(CDivantaTheme* pTheme, CDivantaStatusBar* pBar) : m_pTheme(pTheme), m_pBar(pBar) {}

    int GetKind() const override { return eDivantaObjectImageOnRequest; }
    int Draw(int nWidth, int nHeight, VXPaintImage* pImage) override;

private:
    CDivantaTheme* m_pTheme;
    CDivantaStatusBar* m_pBar;
};

class CDivantaStatusBar {
public:
    explicit CDivantaStatusBar(CDivantaTheme* pTheme);
    ~CDivantaStatusBar();
    CDivantaStatusBar(const CDivantaStatusBar&) = delete;
    CDivantaStatusBar& operator=(const CDivantaStatusBar&) = delete;

    // An empty rectangle hides the strip and ends its list.
    int SetRect(const VXRect& rc);
    const VXRect& GetRect() const { return m_rect; }
    // Given messages replace the held ones (null keeps them); the first shows again.
    void SetMessages(const CWStringArray* pMessages);
    const CWStringArray& GetMessages() const { return m_astrMessages; }
    // The message shown now; -1 with none.
    int GetShownIndex() const;
    // Moves on once the message has been shown long enough; 1 when it moved.
    int Update();
    void Draw(HDC hdc);

private:
    void CloseList();

    CDivantaTheme* m_pTheme;
    VXRect m_rect;
    std::unique_ptr<CDivantaScreenObjectList> m_spList;
    CWStringArray m_astrMessages;
    CStopwatch m_lastSwitch;
};
