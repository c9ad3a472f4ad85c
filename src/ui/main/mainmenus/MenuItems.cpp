/*
 * Helpers for building menu items and for working with the captions that lead to them.
 * GetCaptionPath yields a path from the top down, which TrimPathToRoot can shorten in place and
 * JoinPath can turn into one string. FormatTranslated checks a translation's conversions before
 * filling it in.
 */
#include "ui/main/mainmenus/MenuItems.h"

#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/menus/HVMenu.h"

int AddCommandItem(CHVMenu& menu, VXMenuLevel* pPopup, int nCode, intptr_t nParam, const char16_t* pszDataText,
                   const CWString& strText)
{
    HVCommand command;
    command.code = nCode;
    command.param = nParam;
    return menu.AddCommand(pPopup, pszDataText, strText, command);
}

CWStringArray GetCaptionPath(const VXMenuResult& record)
{
    CWStringArray aPath;
    if (record.m_astrTexts.GetCount() > 0) {
        for (int i = 0; i < record.m_astrTexts.GetCount(); ++i)
            aPath.Add(record.m_astrTexts[i]);
        return aPath;
    }
    const auto* pLevel = static_cast<const VXMenuLevel*>(record.m_pLevel);
    // The climb goes from the innermost item outwards, so each caption is inserted in front: a
    // level under B, itself under A, gives {A, B}.
    for (const VXMenuItem* pItem = pLevel ? pLevel->parentItem : nullptr; pItem; pItem = pItem->parentItem)
        aPath.InsertAt(0, pItem->text);
    return aPath;
}

bool TrimPathToRoot(CWStringArray& aPath, const CWString& strRoot, bool bDropRoot)
{
    int nRoot = 0;
    while (nRoot < aPath.GetCount() && aPath[nRoot] != strRoot)
        ++nRoot;
    if (nRoot == aPath.GetCount())
        return false;
    // For {View, Schemes, Genre} and the root Schemes, nRoot is 1: dropping the root leaves
    // {Genre}, keeping it leaves {Schemes, Genre}. Without a match the path stays untouched.
    aPath.RemoveAt(0, nRoot + (bDropRoot ? 1 : 0));
    return true;
}

CWString JoinPath(const CWStringArray& aPath)
{
    CWString strPath;
    for (int i = 0; i < aPath.GetCount(); ++i) {
        if (i > 0)
            strPath += u"\\";
        strPath += aPath[i];
    }
    return strPath;
}

namespace {

// The conversions of the format: the letters after each "%" ("%%" is none); empty when a "%"
// ends the text.
std::u16string FormatConversions(std::u16string_view svFormat)
{
    std::u16string strKinds;
    for (size_t i = 0; i < svFormat.size(); ++i) {
        if (svFormat[i] != u'%')
            continue;
        // "!" can never equal a run of "s", so a trailing "%" fails the comparison even when no
        // arguments are given.
        if (++i == svFormat.size())
            return u"!";
        if (svFormat[i] != u'%')
            strKinds += svFormat[i];
    }
    return strKinds;
}

} // namespace

CWString FormatTranslated(const char16_t* pszFormat, std::initializer_list<CWString> aArgs)
{
    const std::u16string strWanted(aArgs.size(), u's');
    CWString strFormat = Translate(pszFormat);
    if (FormatConversions(strFormat.View()) != strWanted)
        strFormat = pszFormat;
    // If the original does not fit the arguments either, it is returned unfilled.
    if (FormatConversions(strFormat.View()) != strWanted)
        return strFormat;
    CWString strText;
    auto itArg = aArgs.begin();
    const std::u16string_view svFormat = strFormat.View();
    for (size_t i = 0; i < svFormat.size(); ++i) {
        if (svFormat[i] != u'%') {
            strText += CWString(svFormat.substr(i, 1));
            continue;
        }
        // The check above guarantees a character after each "%" and one argument per "%s", so
        // neither index runs over. "%s: 100%%" with "Jazz" becomes "Jazz: 100%".
        ++i;
        strText += svFormat[i] == u'%' ? CWString(u"%") : *itArg++;
    }
    return strText;
}
