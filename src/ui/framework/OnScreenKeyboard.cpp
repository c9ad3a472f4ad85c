/*
 * Builds a tree of keyboards from an XML document and tracks which child is current at each level.
 * LoadDocument checks the root and calls Read, which recurses into nested keyboards with the
 * document's one cursor, so an element that was entered must be left before the next search.
 * LoadDocument then puts the choice remembered in the settings in place of the file's top-level
 * default; SelectKeyboard writes that setting when a top-level choice is to be remembered.
 */
#include "ui/framework/OnScreenKeyboard.h"

#include "core/NumberText.h"
#include "system/files/FileName.h"
#include "system/settings/SettingsKey.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr const char16_t* kKeyboardSettingsKey = u"Properties";
constexpr const char16_t* kKeyboardCurrentValue = u"Keyboards XML - Current Keyboard";
constexpr std::u16string_view kKeyboardOutputPrefix = u"Output: ";
constexpr std::u16string_view kKeyboardSwitchPrefix = u"Keyboard: ";

} // namespace

VXKeyboardKey VXKeyboardKey::FromAction(const CWString& strDisplay, const CWString& strAction)
{
    VXKeyboardKey key;
    key.strDisplay = strDisplay;
    // The eight characters of the prefix are cut off, so "Output: a[Space]b" types "a b". An
    // action that matches none of the cases types the display text.
    if (strAction.StartsWith(kKeyboardOutputPrefix, ECase::Insensitive)) {
        key.strArgument = strAction.MidFrom(static_cast<int>(kKeyboardOutputPrefix.size()));
        key.strArgument.Replace(u"[Space]", u" ");
    } else if (strAction.StartsWith(kKeyboardSwitchPrefix, ECase::Insensitive)) {
        key.eKind = Switch;
        key.strArgument = strAction.MidFrom(static_cast<int>(kKeyboardSwitchPrefix.size()));
    } else if (strAction.CompareNoCase(u"Action: Choose Keyboard") == 0) {
        key.eKind = Choose;
    } else {
        key.strArgument = strDisplay;
    }
    return key;
}

void VXKeyboard::Clear()
{
    m_aKeys.clear();
    m_aspChildren.clear();
    m_strName.Empty();
    m_strDefault.Empty();
    m_strSwitchAfterInput.Empty();
    m_strSwitchAfterSpace.Empty();
    m_nNoSaveAsCurrent = 0;
    m_nCurrentChild = -1;
}

bool VXKeyboard::Load(const CWString& strPath)
{
    Clear();
    CXmlDocument doc;
    if (!doc.LoadFile(CFileName(strPath).GetLocalPath()))
        return false;
    return LoadDocument(doc);
}

bool VXKeyboard::LoadDocument(CXmlDocument& doc)
{
    Clear();
    // The version is read from the element that FindElement has just made current, so the order of
    // the two tests matters.
    if (!doc.FindElement(u"/Keyboards") || ParseLeadingInt(doc.GetAttribute(u"version").GetString()) != 1)
        return false;
    Read(doc);
    // The top level starts at the remembered choice, not at the file's default.
    m_strDefault = CWString();
    // Read may have moved this to the file's default. Without a remembered name, or with one that
    // no child has, the first keyboard stays current.
    m_nCurrentChild = m_aspChildren.empty() ? -1 : 0;
    CSettingsKey key;
    if (OpenSettingsKey(kKeyboardSettingsKey, key))
        m_strDefault = key.ReadString(kKeyboardCurrentValue);
    if (!m_strDefault.IsEmpty())
        SelectKeyboard(m_strDefault, false, false);
    return true;
}

void VXKeyboard::Read(CXmlDocument& doc)
{
    VXKeyboard* pParent = m_pParent;
    Clear();
    m_pParent = pParent;
    m_strName = doc.GetAttribute(u"Name");
    m_strDefault = doc.GetAttribute(u"Default");
    m_strSwitchAfterInput = doc.GetAttribute(u"SwitchAfterInput");
    m_strSwitchAfterSpace = doc.GetAttribute(u"SwitchAfterSpace");
    m_nNoSaveAsCurrent = ParseLeadingInt(doc.GetAttribute(u"NoSaveAsCurrent").GetString());
    doc.RewindChild();
    while (doc.FindChildElement(u"Key")) {
        if (!doc.EnterElement())
            break;
        m_aKeys.push_back(VXKeyboardKey::FromAction(doc.GetAttribute(u"Display"), doc.GetAttribute(u"Action")));
        doc.LeaveElement();
    }
    // The search for keyboards goes on after the last key.
    while (doc.FindChildElement(u"Keyboard")) {
        if (!doc.EnterElement())
            break;
        auto spChild = std::make_unique<VXKeyboard>();
        // A plain back pointer is enough: the parent owns the child and cannot be copied.
        spChild->m_pParent = this;
        spChild->Read(doc);
        m_aspChildren.push_back(std::move(spChild));
        doc.LeaveElement();
    }
    m_nCurrentChild = m_aspChildren.empty() ? -1 : 0;
    // Names can be matched only once the children exist; an unknown default leaves the first one
    // current.
    if (!m_strDefault.IsEmpty())
        SelectKeyboard(m_strDefault, false, false);
}

int VXKeyboard::SelectKeyboard(const CWString& strName, bool bUpwards, bool bRemember)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        if (m_aspChildren[i]->m_strName != strName)
            continue;
        // Choosing the current keyboard again stores nothing either.
        if (i == m_nCurrentChild)
            return 0;
        m_nCurrentChild = i;
        if (bRemember && !m_pParent && !m_aspChildren[i]->IsNoSaveAsCurrent()) {
            CSettingsKey key;
            if (OpenSettingsKey(kKeyboardSettingsKey, key, kSettingsCreate))
                key.WriteString(kKeyboardCurrentValue, strName);
        }
        return 1;
    }
    // Each call climbs one level, so the nearest level with the name wins, and the search ends at
    // the keyboard without a parent.
    if (bUpwards && m_pParent)
        return m_pParent->SelectKeyboard(strName, true, true);
    return 0;
}

void VXKeyboard::GetKeyboardNames(CWStringArray& astrNames) const
{
    for (const auto& spChild : m_aspChildren)
        astrNames.Add(spChild->m_strName);
}

VXKeyboard* VXKeyboard::GetChild(int nIndex) const
{
    // Index -1, used when there are no children, gives null.
    return nIndex >= 0 && nIndex < GetChildCount() ? m_aspChildren[nIndex].get() : nullptr;
}
