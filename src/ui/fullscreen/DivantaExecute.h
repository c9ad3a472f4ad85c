#pragma once
// Carrying out a menu entry of the full-screen interface: DivantaExecuteItem goes into a level,
// plays, runs an action code, a command or an external program, by the entry's kind.
//
// Rulings:
// - An external program is started directly with its arguments split by the command-line
//   rules, never through a shell or a script: the program's window is minimised (10014) before
//   it starts and restored (30004) when it ends, when the entry hides it; 1 when it started.
// - Until the view tree is built, a view given by path opens its level by path, and a child
//   entry (number 0 or more) of a library view opens the files of the album it names.
// - Web pages, plug-in screens and plug-in commands come with their parts and give 0.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/Geometry.h"

class CDivantaEntry;
class CDivantaState;

inline constexpr int kHVCMinimizeWindow = 10014;
inline constexpr int kHVCRestoreWindow = 30004;
inline constexpr int kHVCPlayPlayingNowIndex = 10015;

// 1 when the entry did what it stands for; 0 plays the skin's "Invalid" sound.
int DivantaExecuteItem(CDivantaState& state, const CDivantaEntry& entry, const VXRect& rect, bool bPlay,
                       bool bPushLevel, bool bFlipIn);

// The value of an external program entry: program, arguments, hide flag as counted tokens.
CWString MakeExternalProgramValue(const CWString& strProgram, const CWString& strArguments, int nHide);
// Starts the external program of such a value; 0 (after a message) when it cannot start.
int RunDivantaExternalProgram(const CWString& strValue);
