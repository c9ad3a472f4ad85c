#pragma once
// Dialog templates: a dialog's caption, style, size and font, and its controls, in dialog
// units. Templates are kept as text files in resources/dialogs/ (one dialog per file, named
// by the file's title) and built into the program; ParseDialogTemplate reads that text.
//
// The text, one statement per line ('#' starts a comment line):
//   id 100                                   the template's number (optional)
//   caption "Sample"                         the title
//   size 0 0 200 120                         x y cx cy in dialog units
//   font "MS Shell Dlg" 8                    face and point size (sets DS_SETFONT)
//   style WS_POPUP|WS_CAPTION|DS_MODALFRAME  names or numbers joined by '|', no blanks;
//                                            ~NAME clears that style
//   exstyle 0
//   control Button IDOK "OK" 140 100 50 14 WS_TABSTOP|BS_DEFPUSHBUTTON [exstyle]
// A control's style always gets WS_CHILD|WS_VISIBLE (~WS_VISIBLE leaves it out);
// its id is a number or IDOK..IDCONTINUE, IDC_STATIC (-1). Texts are in double quotes with
// \" and \\ escapes. "size" is required; a bad line is an error naming the line.
// Thread: any.

#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "platform/window/WinUser.h"

struct SDialogItemTemplate {
    std::u16string m_strClass;
    int m_nId = 0;
    std::u16string m_strText;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
};

struct CDialogTemplate {
    std::u16string m_strName;
    int m_nId = 0; // 0: none
    std::u16string m_strCaption;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::u16string m_strFontName; // empty: the system font
    int m_nPointSize = 0;
    std::vector<SDialogItemTemplate> m_aItems;
};

// Reads a template's text; strName is kept as its name.
CResult<CDialogTemplate> ParseDialogTemplate(std::string_view svText, std::u16string_view svName = {});

// The embedded template of that name (compared case-insensitively) or number; null when none
// (a template whose text is bad is reported in the debug log once and counts as missing).
const CDialogTemplate* FindDialogTemplate(std::u16string_view svName);
const CDialogTemplate* FindDialogTemplate(int nId);

// The names of the embedded templates.
std::vector<std::u16string> GetDialogTemplateNames();
