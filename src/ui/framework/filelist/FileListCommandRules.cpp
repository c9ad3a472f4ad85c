/*
 * Turns row indexes, flags and configured numbers into plans and command answers, with no state
 * between calls. An action from ResolveOpenAction goes into OpenActionCollectMode, and the mode
 * that comes out fits PlanCollectFiles. A mode of -1 must be caught before that, because
 * PlanCollectFiles would take it as the selected rows.
 */
#include "ui/framework/filelist/FileListCommandRules.h"

#include <algorithm>

SCollectPlan PlanCollectFiles(int nMode, int nRowCount, const std::vector<int>& anSelected, bool bCategorised,
                              int nContextRow)
{
    SCollectPlan plan;
    std::vector<int> anRows;
    for (int nRow : anSelected) {
        // Rows out of range go before the count is taken: with 5 rows, a selection of {7} counts
        // as empty, and mode 1 then takes all.
        if (nRow >= 0 && nRow < nRowCount)
            anRows.push_back(nRow);
    }
    const size_t nSelected = anRows.size();
    const bool bSingleCountsAsNone = nSelected == 1 && !bCategorised;
    plan.m_bAll = nMode == kCollectAll || (nMode == kCollectSelectedOrAll && nSelected == 0) ||
                  (nMode == kCollectSeveralOrAll && (nSelected == 0 || bSingleCountsAsNone));
    if (plan.m_bAll) {
        plan.m_anRows.resize(static_cast<size_t>(std::max(nRowCount, 0)));
        for (int i = 0; i < nRowCount; ++i)
            plan.m_anRows[static_cast<size_t>(i)] = i;
        // With every row taken, a row's index in the list is the row itself, so the first selected
        // row serves as it stands.
        if (nSelected > 0)
            plan.m_nCurrent = anRows.front();
        return plan;
    }
    plan.m_anRows = std::move(anRows);
    if (nMode == kCollectContextCurrent) {
        // Rows {2, 5, 9} with context row 5 give current 1; a context row outside the selection
        // leaves -1.
        const auto it = std::find(plan.m_anRows.begin(), plan.m_anRows.end(), nContextRow);
        if (it != plan.m_anRows.end())
            plan.m_nCurrent = static_cast<int>(it - plan.m_anRows.begin());
    }
    return plan;
}

int ResolveOpenAction(int nAction, int nOverride, bool bFirstSelectedIsImage, int nConfigured)
{
    if (nAction == kOpenActionDefault)
        nAction = nOverride;
    if (nAction != kOpenActionDefault)
        return nAction;
    if (bFirstSelectedIsImage && nConfigured != kOpenActionProperties)
        return kOpenActionPlay;
    return nConfigured;
}

int OpenActionCollectMode(int nAction, bool bAll)
{
    if (nAction == kOpenActionPlay)
        return bAll ? kCollectAll : kCollectSeveralOrAll;
    if (nAction == kOpenActionProperties)
        return -1;
    return bAll ? kCollectAll : kCollectSelected;
}

bool OpenActionFollowsPlaying(int nAction, bool bCategorised)
{
    return !bCategorised && nAction != 2 && nAction != 4 && nAction != kOpenActionProperties;
}

int NextListMode(int nCurrent, const std::function<bool(int)>& fnValid)
{
    for (int nStep = 1; nStep <= 4; ++nStep) {
        // Adding 4 before the second modulo keeps a negative current mode within 0 to 3.
        const int nMode = ((nCurrent + nStep) % 4 + 4) % 4;
        if (nMode != 0 && fnValid(nMode))
            return nMode;
    }
    return nCurrent;
}

int QueryListMode(int nParam, bool bForcedOrLocked, bool bValid, int nStoredMode, bool bAlbumModeAllowed)
{
    if (bForcedOrLocked || (nParam != -1 && !bValid))
        return kCommandUnavailable;
    if (nStoredMode == 3 && !bAlbumModeAllowed)
        nStoredMode = 2;
    return kCommandAvailable | (nParam == nStoredMode ? kCommandChecked : 0);
}

int QueryDelete(bool bRemoveAllowed, bool bHasSelection, bool bCanRemoveFiles)
{
    return bRemoveAllowed && bHasSelection && bCanRemoveFiles ? kCommandAvailable : kCommandUnavailable;
}

int QueryLibraryWrite(bool bReadOnly)
{
    return bReadOnly ? kCommandUnavailable : kCommandAvailable;
}

int StepSelectionRow(int nFirstSelected, int nStep, int nRowCount)
{
    if (nRowCount <= 0)
        return -1;
    // The sum is widened so that it cannot overflow; row 0 with step -1 in 10 rows gives 9.
    const long long nRow = static_cast<long long>(nFirstSelected) + nStep;
    return static_cast<int>(((nRow % nRowCount) + nRowCount) % nRowCount);
}
