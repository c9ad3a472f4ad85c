#pragma once
// The skinning engine of the tools module. Until the skin engine exists the module has none,
// so GetSkinning gives null and callers draw without skin items.

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

// One item of the skin: a picture strip of equally sized states.
class CVXSkinItem {
public:
    virtual ~CVXSkinItem() = default;
    virtual int GetStateCount() const = 0;
    // The size of one state's picture.
    virtual SIZE GetSize() const = 0;
    // Draws the state's picture, blended at nOpacity (0-255), into the rectangle of the DC;
    // false for a state the item does not have. A negative width from GetSize means the item
    // stretches to whatever rectangle it is drawn in.
    virtual bool Draw(HDC hDC, const RECT& rc, int nState, int nOpacity) const = 0;
};

class CVXSkinning {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~CVXSkinning() = default;

    virtual bool IsActive() const = 0;
    virtual std::u16string GetThemeName() const = 0;
    // The integer of a key in a section ("Frame::Button"), or the default.
    virtual int GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const = 0;
    // The rectangle of a key in a section (left, top, right, bottom), or the default.
    virtual RECT GetRect(std::u16string_view /*strSection*/, std::u16string_view /*strKey*/,
                         const RECT& rcDefault) const
    {
        return rcDefault;
    }
    // The item of a section, owned by the engine; null when the skin has none.
    virtual const CVXSkinItem* GetItem(std::u16string_view /*strSection*/, std::u16string_view /*strItem*/) const
    {
        return nullptr;
    }
    // The family the current skin belongs to ("Orvelle - Family"); empty when it names none.
    virtual std::u16string GetFamilyName() const { return {}; }
    // Lets go of what can be loaded again (the program's window was hidden).
    virtual void ReleaseUnused() {}
};
