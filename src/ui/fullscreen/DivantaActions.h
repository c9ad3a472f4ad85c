#pragma once
// The full-screen interface's own actions that ask the user: the exit menu (with the power
// menu), saving the list as a playlist, deleting the playlist shown and the view chooser.
//
// Rulings:
// - The questions are the program's message boxes, kept above the interface.
// - Until the view tree is built, the view chooser offers only the display mode's toggle.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"

class CDivantaTheme;
class CDivantaWnd;

inline constexpr int kHVCExit = 20007;
inline constexpr int kHVCShutdown = 27001;
inline constexpr int kDivantaApplyUIMode = 22009;

// A box with the buttons (and a text field when pstrInput is given, which receives what was
// typed); the pressed button's index, -1 when the box was closed.
int AskDivantaButtons(const CWString& strText, const CWString& strCaption, const std::vector<CWString>& astrButtons,
                      CWString* pstrInput = nullptr);
// Action 0: 1, after the mode switch was posted or the user stayed.
int DivantaLeave(CDivantaWnd& window, int nParam);
// Action 23: 1 when the playlist was saved.
int DivantaSavePlaylist(CDivantaTheme& theme);
// Action 31: 1 when a playlist was deleted.
int DivantaDeletePlaylist();
// Action 28: the view styles and the views beside the one shown; 1 when a style or a view
// was chosen.
int DivantaChooseView(CDivantaTheme& theme);
