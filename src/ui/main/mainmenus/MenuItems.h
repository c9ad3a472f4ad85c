#pragma once
// Small helpers the main window's menu sections share: command items by code, the caption
// path of a submenu or a chosen item, and the product options those menus ask.
// Thread: the UI thread.

#include <cstdint>
#include <initializer_list>

#include "core/WString.h"
#include "core/WStringArray.h"

class CHVMenu;
class VXMenuLevel;
class VXMenuResult;

// A command item {code, parameter, -1, 0, 0, 0, 0, 1} with the command's own text unless one
// is given; 1 when added.
int AddCommandItem(CHVMenu& menu, VXMenuLevel* pPopup, int nCode, intptr_t nParam = 0,
                   const char16_t* pszDataText = nullptr, const CWString& strText = CWString());

// The texts from the top menu down to the record's item (a chosen item's record carries
// them; a submenu that opens has only its level, whose parents give them).
CWStringArray GetCaptionPath(const VXMenuResult& record);

// Drops the path's elements before the first that equals the root (and the root too with
// bDropRoot); false when none equals it.
bool TrimPathToRoot(CWStringArray& aPath, const CWString& strRoot, bool bDropRoot);

// The translation of a format whose only conversions are "%s", filled in with the texts in
// order. A translation whose conversions differ in number or kind from the original's is not
// used: the original format is filled in instead, so a catalogue never reads a missing argument.
CWString FormatTranslated(const char16_t* pszFormat, std::initializer_list<CWString> aArgs);

// Joins with "\".
CWString JoinPath(const CWStringArray& aPath);
