#pragma once
// The skinning engine of the tools module. Until the skin engine exists the module has none,
// so GetSkinning gives null and callers draw without skin items.

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

class CVXSkinning {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~CVXSkinning() = default;

    virtual bool IsActive() const = 0;
    virtual std::u16string GetThemeName() const = 0;
    // The integer of a key in a section ("Frame::Button"), or the default.
    virtual int GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const = 0;

    // Skin items by (skin window, item), such as ("Frame", "Button"). False when the skin has
    // no such item. A negative width means the item stretches to whatever it is drawn in.
    virtual bool GetItemSize(std::u16string_view /*strWindow*/, std::u16string_view /*strItem*/, SIZE& /*size*/) const
    {
        return false;
    }
    // Draws frame nFrame of the item into the rectangle of the DC at an opacity of 0-255.
    virtual bool DrawItem(std::u16string_view /*strWindow*/, std::u16string_view /*strItem*/, HDC /*hDC*/,
                          const RECT& /*rc*/, int /*nFrame*/, int /*nOpacity*/)
    {
        return false;
    }
};
