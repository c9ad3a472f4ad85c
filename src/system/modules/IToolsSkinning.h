#pragma once
// The skinning engine of the tools module. Until the skin engine exists the module has none,
// so GetSkinning gives null and callers draw without skin items.

#include <string>
#include <string_view>

class CVXSkinning {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~CVXSkinning() = default;

    virtual bool IsActive() const = 0;
    virtual std::u16string GetThemeName() const = 0;
    // The integer of a key in a section ("Frame::Button"), or the default.
    virtual int GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const = 0;
    // The family the current skin belongs to ("Orvelle - Family"); empty when it names none.
    virtual std::u16string GetFamilyName() const { return {}; }
    // Lets go of what can be loaded again (the program's window was hidden).
    virtual void ReleaseUnused() {}
};
