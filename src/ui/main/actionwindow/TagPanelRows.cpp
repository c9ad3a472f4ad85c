/*
 * Turns the values of the selected files into what the tag panel shows: two summary lines, a
 * rating and a list of row descriptions. BuildTagPanelContent drives it, taking the ordered names
 * from BuildVisibleFields and building one row for each name it can resolve. The Format and
 * Playlists names are no library fields and get their text from their own functions. All reads go
 * through one CTagFileValues, so a field read while choosing the rows is not compared again while
 * filling them. The last two functions are plain arithmetic for label width and keyboard moves.
 */
#include "ui/main/actionwindow/TagPanelRows.h"

#include <algorithm>

#include "core/DynArray.h"
#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "platform/window/Keyboard.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/TagFieldSelection.h"
#include "ui/main/actionwindow/TagFileValues.h"

namespace {

constexpr char16_t kFormatLineOne[] =
    u"If(IsEqual([Media Type], Image),FixCase([File Type], 3) - [Width]x[Height] - [File Size],FixCase([File Type], 3) "
    u"- [Duration] - [File Size])";
// Used for two or more files, where Duration and File Size are totals. If the files mix Audio and
// Image, the aggregate Media Type is empty, so the second branch is taken.
constexpr char16_t kFormatLineMany[] = u"If(IsEqual([Media Type], Image),[File Size],[Duration] - [File Size])";
constexpr char16_t kLineBreak[] = u"\r\n";
// The product text naming the playlist group whose playlists the "Playlists" row leaves out.
constexpr int kProductTextHiddenPlaylistGroup = 24;

// Dropping empty lines here keeps blank lines out of the joined text.
void AddLine(CWStringArray& aLines, const CWString& strLine)
{
    if (strLine.IsNotEmpty())
        aLines.Add(strLine);
}

} // namespace

CWString GetTagFormatLine(CTagFileValues& values)
{
    return values.Evaluate(values.GetCount() <= 1 ? kFormatLineOne : kFormatLineMany);
}

CWString GetTagPlayLine(CTagFileValues& values)
{
    // For several files Number Plays is their sum, so 3 and 4 plays show as 7. Both Last Played
    // references use mode 0; they have to agree, because only the first mode of a field is used
    // for an aggregate.
    const CWString strExpression = u"If(IsEmpty([Last Played, 0], 1), " + Translate(u"never played") +
                                   u", [Number Plays, 513] /(FormatDate([Last Played, 0], elapsedago)/))";
    return values.Evaluate(strExpression);
}

CWString GetTagFormatDetails(CTagFileValues& values)
{
    if (values.GetCount() == 0)
        return Translate(u"no selection");
    CWStringArray aLines;
    // Each test needs all files to be of that type. A mixed selection, or another type, adds no
    // line and gives an empty text.
    if (values.AllFilesOfMediaType(u"Image")) {
        AddLine(aLines, values.Evaluate(u"[Camera]"));
        AddLine(aLines, values.Evaluate(u"[Focal Length]"));
        AddLine(aLines, values.Evaluate(u"Clean([ISO, 513] - [Aperture, 513] - [Shutter Speed, 513])"));
    } else if (values.AllFilesOfMediaType(u"Audio")) {
        AddLine(aLines, values.Evaluate(u"Clean([Bitrate, 513] - [Compression])"));
        // Files that differ in Replay Gain are not all empty, so they take the other branch, where
        // the differing value itself reads as empty.
        if (values.AllFilesEmpty(u"Replay Gain"))
            AddLine(aLines, Translate(u"audio not analyzed"));
        else
            AddLine(aLines,
                    values.Evaluate(u"Clean([BPM, 513] - [Intensity, 513] - [Replay Gain, 513] - [Peak Level, 513])"));
    } else if (values.AllFilesOfMediaType(u"Video")) {
        AddLine(aLines, values.Evaluate(u"Clean([Bitrate, 513])"));
    }
    return aLines.Join(kLineBreak);
}

CWString GetTagPlaylistsValue(CTagFileValues& values)
{
    if (values.GetCount() >= 2)
        return u"[" + Translate(u"Only available for single selections") + u"]";
    HVDB* pLibrary = values.GetLibrary();
    CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
    CWStringArray aNames;
    if (pPlaylists && values.GetCount() == 1) {
        const CRefPtr<CPlaylistEx> spExcluded = pPlaylists->GetPlaylistByPath(
            GetProductText(kProductTextHiddenPlaylistGroup, false));
        // The hidden group is passed by its ID, or 0 when no playlist is found at that path.
        CDynArray<int> anIDs;
        pPlaylists->GetPlaylistsContainingFiles(anIDs, values.GetFiles(), spExcluded ? spExcluded->GetID() : 0);
        pPlaylists->GetPlaylistNames(anIDs, aNames);
        if (aNames.GetCount() >= 2)
            SortStringArray(aNames);
    }
    // Also the answer when there is no library, no playlist database or no file.
    return aNames.IsEmpty() ? Translate(u"none") : aNames.Join(kLineBreak);
}

STagRowSpec BuildTagFormatRow(CTagFileValues& values)
{
    STagRowSpec row;
    row.strField = kSpecialFieldFormat;
    row.strValue = GetTagFormatDetails(values);
    row.strLabel = Translate(u"Format");
    row.strTooltip = Translate(u"Click for detailed tag information");
    row.bMultiLine = true;
    row.bEditable = true;
    return row;
}

// On false the row is already partly filled, so the caller must drop it.
bool BuildTagRow(CTagFileValues& values, const CWString& strField, STagRowSpec& row)
{
    row = STagRowSpec();
    row.strField = strField;
    if (strField == kSpecialFieldPlaylists) {
        row.strLabel = Translate(u"Playlists");
        row.strValue = GetTagPlaylistsValue(values);
        row.bMultiLine = true;
        row.bEditable = true;
    } else {
        const CLibraryField* pField = values.FindField(strField);
        if (!pField)
            return false;
        // Read-only files are not checked here, so bEditable says what the field allows, not
        // whether these files accept a change.
        const SFieldEditValue value = values.GetEditValue(strField, false);
        row.strLabel = pField->GetDisplayName(true);
        row.strValue = value.strValue;
        row.bEditable = value.bEditable;
        if (pField->m_nDataType == TypeList) {
            // A list value "Rock;Pop" becomes two lines.
            row.strValue.Replace(u";", kLineBreak);
            row.bMultiLine = true;
        } else if (pField->m_nEditType == EditLargeValue) {
            row.bLargeValue = true;
        }
    }
    // Built after the list separators are replaced, so the tooltip shows the same lines as the
    // row.
    row.strTooltip = row.strLabel + u": " + row.strValue;
    if (row.bEditable)
        row.strTooltip += u"\r\n(click to edit)";
    return true;
}

void BuildTagPanelContent(CTagFileValues& values, STagPanelContent& content)
{
    content.strFormatLine = GetTagFormatLine(values);
    content.strPlayLine = GetTagPlayLine(values);
    content.nRating = static_cast<int>(TextToDouble(values.GetEditValue(u"Rating", false).strValue));
    // The content may be reused from an earlier update; its old rows must go before new ones are
    // added.
    content.aRows.clear();
    CWStringArray aFields;
    BuildVisibleFields({&values, values.GetMediaTypeMask(), values.GetLibrary()}, aFields);
    for (const CWString& strField : aFields) {
        // Handled ahead of BuildTagRow, which has no case for this name and would look it up as a
        // library field.
        if (strField == kSpecialFieldFormat) {
            content.aRows.push_back(BuildTagFormatRow(values));
            continue;
        }
        STagRowSpec row;
        if (BuildTagRow(values, strField, row))
            content.aRows.push_back(std::move(row));
    }
}

int ClampTagLabelWidth(int nWidest)
{
    return std::clamp(nWidest, kTagLabelMinWidth, kTagLabelMaxWidth);
}

// Returns the row to move to, or -1 when the key is not one that moves between rows.
int StepTagRow(int nIndex, int nCount, int nKey, bool bShift)
{
    int nStep = 0;
    if (nKey == VK_LEFT)
        nStep = -1;
    else if (nKey == VK_RIGHT)
        nStep = 1;
    else if (nKey == VK_TAB)
        nStep = bShift ? -1 : 1;
    else
        return -1;
    // Keeps the wrap below from looping forever or dividing by zero when there are no rows; the
    // result is then 0.
    const int n = std::max(nCount, 1);
    int nNew = nIndex + nStep;
    // The remainder of a negative number is not positive in C++, so the index is lifted first.
    // With 5 rows, Left from 0 gives -1, then 4; Right from 4 gives 5, then 0.
    while (nNew < 0)
        nNew += n;
    return nNew % n;
}
