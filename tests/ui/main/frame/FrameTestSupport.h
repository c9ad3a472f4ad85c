#pragma once
// Shared by the skinned frame's tests: a core with a UI core and a router, the program's main
// frame made skinned on a headless desktop whose monitors the test sets, a skin whose items and
// integers the test sets, and the commands the frame posted.

#include <map>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "app/frame/FrameServices.h"
#include "app/frame/MainFrame.h"
#include "platform/window/Backend.h"
#include "platform/window/Monitors.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/modules/IToolsSkinning.h"
#include "system/settings/Preferences.h"
#include "system/tools/Skinning.h"
#include "ui/main/frame/SkinnedMainFrame.h"

namespace frame_test {

inline std::string RectText(const RECT& rc)
{
    return "(" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " + std::to_string(rc.right) + ", " +
           std::to_string(rc.bottom) + ")";
}

inline constexpr RECT kFrameTestMonitor{0, 0, 1920, 1080};
inline constexpr RECT kFrameTestWork{0, 0, 1920, 1040};

// A skin item of one state that fills its rectangle with its colour.
class CFrameTestItem final : public CVXSkinItem {
public:
    CFrameTestItem(SIZE size, COLORREF color) : m_size(size), m_color(color) {}
    int GetStateCount() const override { return 1; }
    SIZE GetSize() const override { return m_size; }
    bool Draw(HDC hDC, const RECT& rc, int, int) const override;

private:
    SIZE m_size;
    COLORREF m_color;
};

class CFrameTestSkinning final : public CVXSkinning {
public:
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Test"; }
    int GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const override
    {
        auto it = m_mapInts.find(std::u16string(strSection) + u"|" + std::u16string(strKey));
        return it == m_mapInts.end() ? nDefault : it->second;
    }
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override
    {
        auto it = m_mapItems.find(std::u16string(strSection) + u"|" + std::u16string(strItem));
        return it == m_mapItems.end() ? nullptr : &it->second;
    }
    void SetItem(const char16_t* pszItem, SIZE size, COLORREF color = 0)
    {
        const std::u16string strKey = std::u16string(u"MainFrame|") + pszItem;
        m_mapItems.erase(strKey);
        m_mapItems.emplace(strKey, CFrameTestItem(size, color));
    }
    void SetInt(const char16_t* pszSection, const char16_t* pszKey, int nValue)
    {
        m_mapInts[std::u16string(pszSection) + u"|" + pszKey] = nValue;
    }

private:
    std::map<std::u16string, CFrameTestItem> m_mapItems;
    std::map<std::u16string, int> m_mapInts;
};

class CFrameTestHost final : public ISkinnedFrameHost {
public:
    bool HasFixedWidth() override { return m_bFixedWidth; }
    bool HasFixedHeight() override { return m_bFixedHeight; }
    RECT GetInnerRect(const RECT& rcClient) override
    {
        return m_bInner ? RECT{20, 60, rcClient.right - 20, rcClient.bottom - 20} : RECT{};
    }
    bool m_bFixedWidth = false;
    bool m_bFixedHeight = false;
    bool m_bInner = false;
};

class CSkinnedFrameTest : public kit_test::CKitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The desktop's monitors (primary first).
    static void SetMonitors(std::vector<SMonitorDesc> aMonitors);
    // Makes the program's frame in the UI mode with the skin as it is now.
    void MakeFrame(int nUIMode = -999);
    // Takes what was posted to the frame, then destroys it.
    void DestroyFrame();
    // A normal frame at the rectangle, shown.
    void PlaceFrame(const RECT& rc);
    static RECT FrameRect(HWND hFrame);
    RECT FrameRect() const { return FrameRect(m_hFrame); }
    void SetMode(int nMode) { GetUICore()->SetMode(nMode); }
    // The codes of the commands that reached the frame since the last call.
    std::vector<int> TakePostedCommands();

    CFrameTestSkinning m_skinning;
    CFrameTestHost m_host;
    HWND m_hFrame = nullptr;
    CSkinnedMainFrame* m_pSkin = nullptr;

private:
    CVXSkinning* m_pOldSkinning = nullptr;
};

} // namespace frame_test
