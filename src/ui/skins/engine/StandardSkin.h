#pragma once
// CStandardSkinning: the program's skin of the window kit, read from a folder of "MegaSkins"
// beside the program. Its "skin.xml" holds sections of values and items:
//   <Skin Name="Default" Family="...">
//     <Section Name="List">
//       <Value Key="TextColor" Color="RRGGBB"/>  or  <Value Key="PaddingY" Int="10"/>
//       <Value Key="InternalMargins" Rect="left,top,right,bottom"/>
//       <Item Name="Lasso" Bitmap="Lasso.png" States="1" Stretch="1"/>
//       <Item Name="Background" Bitmap="EditFrame.png" States="4" Stretch="1" Margins="3,3,3,3"/>
//     </Section>
//   </Skin>
// Item pictures hold their states side by side; a stretching item fills whatever rectangle it
// is drawn in, keeping its margins (left, top, right, bottom pixels of a state) at their size
// so a frame's border stays as drawn. Sections, keys and item names match ignoring case.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <string>

#include "core/WString.h"
#include "system/modules/IToolsSkinning.h"
#include "ui/skins/engine/SkinImage.h"

class CStandardSkinItem final : public CVXSkinItem {
public:
    CStandardSkinItem(std::unique_ptr<CTessarkImage> spImage, int nStates, bool bStretch,
                      const RECT& rcMargins = RECT{});
    int GetStateCount() const override { return m_nStates; }
    SIZE GetSize() const override;
    bool Draw(HDC hDC, const RECT& rc, int nState, int nOpacity) const override;

private:
    std::unique_ptr<CTessarkImage> m_spImage;
    int m_nStates;
    bool m_bStretch;
    RECT m_rcMargins;
};

class CStandardSkinning final : public CVXSkinning {
public:
    // Reads the skin of the folder; false with what is wrong in strError (the skin is then
    // empty).
    bool Load(const CWString& strFolder, CWString& strError);

    bool IsActive() const override { return !m_strName.IsEmpty(); }
    std::u16string GetThemeName() const override { return std::u16string(m_strName.View()); }
    int GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const override;
    RECT GetRect(std::u16string_view strSection, std::u16string_view strKey, const RECT& rcDefault) const override;
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override;
    std::u16string GetFamilyName() const override { return std::u16string(m_strFamily.View()); }

private:
    static std::u16string KeyOf(std::u16string_view strSection, std::u16string_view strName);

    CWString m_strName;
    CWString m_strFamily;
    std::map<std::u16string, int> m_values;
    std::map<std::u16string, RECT> m_rects;
    std::map<std::u16string, std::unique_ptr<CStandardSkinItem>> m_items;
};

// The folder of a standard skin beside the program ("MegaSkins/<name>").
CWString StandardSkinFolder(const CWString& strName);

// The standard-view skin the user chose: the last part of the folder stored under
// "Properties"/"Standard View Skin", when that names a skin folder beside the program; else the
// default skin.
CWString GetChosenStandardSkinName();
// Stores the named skin as the user's choice, for the apply-skin command (33012) to load;
// false, and nothing stored, when the name is not a plain folder name of an installed skin.
bool ChooseStandardSkin(const CWString& strName);

// Loads the named skin for the kit and installs it as the program's skinning (at start); a skin
// that cannot be read is reported (log and information box) and the default skin is used
// instead. False when not even the default skin could be read (the kit then draws without a
// skin).
bool InstallStandardSkin(const CWString& strName);
// While the program runs: loads the named skin in place of the installed one when both are of
// one family, as the main window builds its bars for the family at start and cannot follow a
// change of family. The replaced skin is kept until RemoveStandardSkin (windows may still hold
// its items). False, and the skin in use stays, when there is none, the skin cannot be read or
// its family differs.
bool ReplaceStandardSkin(const CWString& strName);
// Removes and frees the installed skin (at exit, and in tests).
void RemoveStandardSkin();
