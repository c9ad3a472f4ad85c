#include "ui/main/mainmenus/MenuItems.h"

#include "app/core/HVCommand.h"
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
