#pragma once
// CDivantaStatusBar: the one-line strip of the layout's "Statusbar" region. It shows its
// messages one at a time, centred, and moves on to the next every 3 seconds, from the last
// back to the first; one message stays still, none leaves the strip empty. It never takes
// the focus.
//
// Ruling: drawn with the 2D layer until the screen object list exists; the rotation is
// checked on each frame (Draw).
// Thread: the UI thread.

#include "core/Stopwatch.h"
#include "core/WStringArray.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

class CDivantaTheme;

inline constexpr uint64_t kDivantaStatusSwitchMs = 3000;

class CDivantaStatusBar {
public:
    explicit CDivantaStatusBar(CDivantaTheme* pTheme) : m_pTheme(pTheme) {}

    // An empty rectangle hides the strip.
    int SetRect(const VXRect& rc);
    const VXRect& GetRect() const { return m_rect; }
    // Given messages replace the held ones (null keeps them); the first shows again.
    void SetMessages(const CWStringArray* pMessages);
    const CWStringArray& GetMessages() const { return m_astrMessages; }
    // The message shown now; -1 with none.
    int GetShownIndex() const { return m_astrMessages.IsEmpty() ? -1 : m_nShown; }
    // Moves on once the message has been shown long enough; 1 when it moved.
    int Update();
    void Draw(HDC hdc);

private:
    CDivantaTheme* m_pTheme;
    VXRect m_rect;
    CWStringArray m_astrMessages;
    int m_nShown = 0;
    CStopwatch m_lastSwitch;
};
