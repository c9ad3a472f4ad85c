#pragma once
// What the tag panel shows, apart from its window: the format and play-count lines, the
// format row's details, the "Playlists" row, one row per field (value, label, tooltip, whether
// it is multi-line, a "Large Value" or editable), the common label width and the row that Tab
// and the arrow keys move the editor to.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"

class CTagFileValues;

inline constexpr int kTagLabelMinWidth = 30;
inline constexpr int kTagLabelMaxWidth = 75;

struct STagRowSpec {
    CWString strField;
    CWString strValue;
    CWString strLabel;
    CWString strTooltip;
    bool bMultiLine = false;
    bool bLargeValue = false;
    bool bEditable = false;
};

CWString GetTagFormatLine(CTagFileValues& values);
CWString GetTagPlayLine(CTagFileValues& values);
// The format row's value: "no selection", or the image, audio or video details, one per line.
CWString GetTagFormatDetails(CTagFileValues& values);
// The plain playlists holding the single file, sorted, one per line ("none" without any).
CWString GetTagPlaylistsValue(CTagFileValues& values);

STagRowSpec BuildTagFormatRow(CTagFileValues& values);
// False when the name is no field of the library (and not the playlists row).
bool BuildTagRow(CTagFileValues& values, const CWString& strField, STagRowSpec& row);

// Everything an update of the fields reads of the files: the header lines, the rating and the
// rows of the visible fields in order.
struct STagPanelContent {
    CWString strFormatLine;
    CWString strPlayLine;
    int nRating = 0;
    std::vector<STagRowSpec> aRows;
};
void BuildTagPanelContent(CTagFileValues& values, STagPanelContent& content);

int ClampTagLabelWidth(int nWidest);
// The row index that the key moves to from nIndex among nCount rows (Tab, Left, Right; Shift
// turns Tab backwards), wrapping around; -1 for any other key.
int StepTagRow(int nIndex, int nCount, int nKey, bool bShift);
