#pragma once
// The main frame's stored placements: a 44-byte WINDOWPLACEMENT binary in the main preferences
// key, one per UI mode that keeps a placement.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/window/Placement.h"

inline constexpr const char16_t* kStandardPlacementName = u"Placement (Standard)";
inline constexpr const char16_t* kSlimViewPlacementName = u"Placement (Slim View)";
inline constexpr int kFramePlacementSize = 44;

// "Placement (Standard)" for the standard and the windowed display view, "Placement (Slim
// View)" for the slim view, empty for the modes that keep none.
CWString GetFramePlacementName(int nUIMode);
// The record stored under the name; false when there is none or it is not 44 bytes long.
bool ReadFramePlacement(const CWString& strName, WINDOWPLACEMENT& placement);
// Stores the frame's placement under the name; a maximised frame keeps its current top left as
// its maximised position. False for an empty name or a frame that is not a window.
bool SaveFramePlacement(HWND hFrame, const CWString& strName);
