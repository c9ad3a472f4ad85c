#include "platform/window/Cursor.h"

#include <atomic>

#include "platform/gdi/Icon.h"
#include "platform/window/WindowManager.h"

namespace {

struct SStandardCursor {
    WORD nId;
    ECursorShape eShape;
};

// The handles of the standard cursors are the addresses of these entries: never a handle of
// the icon table, and the same for every load.
const SStandardCursor kStandardCursors[] = {
    {32512, ECursorShape::Arrow},       {32513, ECursorShape::IBeam},   {32514, ECursorShape::Wait},
    {32515, ECursorShape::Cross},       {32516, ECursorShape::UpArrow}, {32642, ECursorShape::SizeNWSE},
    {32643, ECursorShape::SizeNESW},    {32644, ECursorShape::SizeWE},  {32645, ECursorShape::SizeNS},
    {32646, ECursorShape::SizeAll},     {32648, ECursorShape::No},      {32649, ECursorShape::Hand},
    {32650, ECursorShape::AppStarting}, {32651, ECursorShape::Help},
};

std::atomic<HCURSOR> g_hCursor{nullptr};
std::atomic<int> g_nCursorDisplayCount{0};

// bNewImage: the cursor's pixels go to the backend too (not again for the cursor set already:
// windows set their cursor on every move of the mouse).
void ApplyCursor(HCURSOR hCursor, bool bNewImage)
{
    // Told every time: a backend installed since the last change learns the shape too.
    const ECursorShape eShape = g_nCursorDisplayCount.load() < 0 ? ECursorShape::None : GetCursorShape(hCursor);
    if (eShape == ECursorShape::Custom && bNewImage)
        CWindowManager::Get().Backend().SetCursorImage(GetCursorImage(hCursor));
    CWindowManager::Get().Backend().SetCursorShape(eShape);
}

HCURSOR CursorHandleOf(const SStandardCursor& cursor)
{
    return reinterpret_cast<HCURSOR>(const_cast<SStandardCursor*>(&cursor));
}

const SStandardCursor* FindStandardCursor(HCURSOR hCursor)
{
    for (const auto& cursor : kStandardCursors)
        if (CursorHandleOf(cursor) == hCursor)
            return &cursor;
    return nullptr;
}

} // namespace

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR pszCursorName)
{
    if (hInstance || !IS_INTRESOURCE(pszCursorName))
        return nullptr;
    const auto nId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(pszCursorName));
    for (const auto& cursor : kStandardCursors)
        if (cursor.nId == nId)
            return CursorHandleOf(cursor);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    const HCURSOR hPrevious = g_hCursor.exchange(hCursor);
    ApplyCursor(hCursor, hCursor != hPrevious);
    return hPrevious;
}

int ShowCursor(BOOL bShow)
{
    const int nCount = bShow ? ++g_nCursorDisplayCount : --g_nCursorDisplayCount;
    ApplyCursor(g_hCursor.load(), false);
    return nCount;
}

HCURSOR GetCursor()
{
    return g_hCursor.load();
}

ECursorShape GetCursorShape(HCURSOR hCursor)
{
    if (!hCursor)
        return ECursorShape::None;
    const SStandardCursor* pCursor = FindStandardCursor(hCursor);
    return pCursor ? pCursor->eShape : ECursorShape::Custom;
}

HCURSOR GetHitTestCursor(LRESULT nHitCode)
{
    switch (nHitCode) {
    case HTCLIENT:
    case HTERROR:
        return nullptr;
    case HTLEFT:
    case HTRIGHT:
        return LoadCursorW(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
        return LoadCursorW(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return LoadCursorW(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return LoadCursorW(nullptr, IDC_SIZENESW);
    default:
        return LoadCursorW(nullptr, IDC_ARROW);
    }
}
