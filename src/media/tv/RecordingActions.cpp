// The recording actions of the recording database: rebuilt from the rules and the guide at
// most once a minute, handed out as copies, trimmed where programmes on one channel meet.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Clock.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVRecords.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

constexpr uint64_t kActionsLifeMs = 60000;

// The division is done in whole seconds first, so a part below one second is lost: 1500 ms counts
// as 1 s. The result is in days, the unit of the date values it is added to.
double MillisecondsAsDays(int64_t nMilliseconds)
{
    return static_cast<double>(nMilliseconds / 1000) / kSecondsPerDay;
}

// The programme of the showings nearest the anchor, per day or per Sunday-to-Saturday week.
double PositionOf(double dDate, bool bWeekly)
{
    const double dDay = std::floor(dDate);
    const double dFraction = dDate - dDay;
    return bWeekly ? CDateTime(dDate).GetDayOfWeek() - 1 + dFraction : dFraction;
}

// Daily positions lie on a circle, so the reference is also tried one day later and one day
// earlier: 0.98 against 0.02 is 0.04 apart, not 0.96. Weekly positions are compared directly,
// without wrapping at the end of the week.
double DistanceOf(double p, double r, bool bWeekly)
{
    if (bWeekly)
        return std::fabs(p - r);
    return std::min({std::fabs(p - r), std::fabs(p - (r + 1)), std::fabs(p + 1 - r)});
}

// Trims two actions of one channel where they meet; with bCurrentOnly drops the one that is over.
void TrimMeetingActions(CTVRecordingActionArray& aActions, std::vector<bool>& abDropped, size_t i, size_t j,
                        bool bCurrentOnly, double dNow)
{
    // The code treats a as the earlier action and b as the later one. GetActions therefore calls
    // it with each pair in both orders.
    CTVRecordingAction& a = aActions[i];
    CTVRecordingAction& b = aActions[j];
    if (i == j)
        return;
    const STimeRangeRelation relation = CompareTimeRanges(a.start, a.end, b.start, b.end, 0);
    bool bTouching = false;
    if (relation.nRelation == 4) {
        // An overlap under three minutes is shared equally: with 120 s, a ends 60 s sooner and b
        // starts 60 s later, so both meet at one moment. A longer overlap is left as it is.
        if (relation.dOverlapSeconds < 180) {
            const double dHalf = relation.dOverlapSeconds / 2 / kSecondsPerDay;
            a.end = CDateTime(a.end.GetValue() - dHalf);
            b.start = CDateTime(b.start.GetValue() + dHalf);
            bTouching = true;
        }
    } else {
        bTouching = a.end.GetValue() <= b.start.GetValue() &&
                    b.start.GetValue() < a.end.GetValue() + 5 / kSecondsPerDay;
    }
    // At most one of two touching actions is current. If a ends at 20:01 and b starts at 19:59,
    // both are cut to 20:00; at 19:59:30 b is dropped, at 20:00:30 a is. The 1e-9 days, under a
    // tenth of a millisecond, absorb rounding from the halving. Dropping only sets a mark, since
    // erasing here would shift the indexes the caller is still looping over.
    if (bCurrentOnly && bTouching && b.start.GetValue() <= a.end.GetValue() + 1e-9) {
        if (dNow < a.end.GetValue())
            abDropped[j] = true;
        else
            abDropped[i] = true;
    }
}

} // namespace

// The guide's programmes grouped by their exact name, one record of each name standing for it:
// a subscription's name test depends on the name alone, so it runs over the names, and the
// whole search only over the programmes that bear a name it matched.
struct STVProgrammeNames {
    explicit STVProgrammeNames(const CMediaInfoArray& programmes)
        : m_programmes(programmes), m_representatives(programmes.GetDatabase())
    {
        // Name to group number, needed only while the groups are built. Names A, B, A give group 0
        // with programmes 0 and 2, and group 1 with programme 1.
        std::unordered_map<std::u16string, size_t> mapNames;
        for (int i = 0; i < programmes.GetCount(); ++i) {
            CMediaFile* pProgram = programmes.GetFileAt(i);
            if (!pProgram)
                continue;
            // The size read here is the number of the group about to be added; emplace ignores it
            // when the name is already known. The new slot must therefore be appended only after
            // both maps have taken the number.
            const auto [it, bNew] = mapNames.emplace(pProgram->GetString(u"Name").GetString(), m_aanIndexes.size());
            if (bNew) {
                m_representatives.Append(programmes.GetKeyAt(i));
                m_mapGroups.emplace(programmes.GetKeyAt(i), m_aanIndexes.size());
                m_aanIndexes.emplace_back();
            }
            m_aanIndexes[it->second].push_back(i);
        }
    }

    // The programmes, in the guide's order, whose name the search matches.
    void GetCandidates(const CWString& strNameSearch, CMediaInfoArray& candidates) const
    {
        CMediaInfoArray matched(m_programmes.GetDatabase());
        // An empty guide has no representatives to search, and a search without matches leaves the
        // candidates untouched.
        if (m_representatives.GetCount() == 0 || GetSearchResults(m_programmes.GetDatabase(), strNameSearch, &matched,
                                                                  false, &m_representatives, true, -1, nullptr) == 0)
            return;
        std::vector<int> anIndexes;
        for (int i = 0; i < matched.GetCount(); ++i) {
            const auto it = m_mapGroups.find(matched.GetKeyAt(i));
            if (it != m_mapGroups.end())
                anIndexes.insert(anIndexes.end(), m_aanIndexes[it->second].begin(), m_aanIndexes[it->second].end());
        }
        // Groups are joined one after another, so groups {0, 2} and {1} arrive as 0, 2, 1. Sorting
        // brings back the guide's order, and it must precede unique, which removes only
        // neighbouring duplicates.
        std::sort(anIndexes.begin(), anIndexes.end());
        anIndexes.erase(std::unique(anIndexes.begin(), anIndexes.end()), anIndexes.end());
        for (const int nIndex : anIndexes)
            candidates.Append(m_programmes.GetKeyAt(nIndex));
    }

    // Held by reference: the array must outlive this object and stay unchanged, because the groups
    // store positions in it.
    const CMediaInfoArray& m_programmes;
    CMediaInfoArray m_representatives;
    // A representative's key -> its name's group of programme indexes.
    std::unordered_map<int, size_t> m_mapGroups;
    std::vector<std::vector<int>> m_aanIndexes;
};

// Builds the search text of a by-name subscription. The name-only form picks the candidates by
// name, the full form adds the channels; both share the same name part, so the first cannot
// exclude what the second would find.
CWString CTVRecordingDatabase::BuildNameSearch(const CTVRecordingRule& rule, bool bNameOnly)
{
    CWString strQuery = rule.GetString(u"Subscription Search Query");
    CZNSearchHelper::EscapeSearchText(strQuery);
    const bool bExact = rule.GetInt(u"Subscription Search Exact Match", 0) != 0;
    const CWString strName = bExact ? u"[Name]=[" + strQuery + u"]" : u"[Name]=\"" + strQuery + u"\"";
    if (bNameOnly)
        return strName;
    // Empty parts are dropped, so a list such as "5;;9" yields two channels, and a list with none
    // left puts no channel condition in the search.
    CWStringArray astrChannels;
    (void)astrChannels.Split(rule.GetString(u"Subscription Channels").View(), u";", true, ESplitEmpty::DropAll);
    const CWString strChannels = BuildFieldSearchForValues(u"TV Channel", astrChannels);
    // The two parts are joined by a space, so a part containing " or " gets parentheses to keep
    // its alternatives together. The test looks at the text alone, so a name that contains " or "
    // is wrapped as well.
    auto wrap = [](const CWString& strText) { return strText.Find(u" or ") >= 0 ? u"(" + strText + u")" : strText; };
    return astrChannels.GetCount() > 0 ? wrap(strName) + u" " + wrap(strChannels) : strName;
}

// Appends the actions of one by-name subscription: search by name, then fully, sort by start, thin
// out by the time mode, then let child rules adjust single showings. The actions go straight into
// m_aActions, so it belongs inside a rebuild.
void CTVRecordingDatabase::AddNameSubscriptionActions(const CTVRecordingRule& rule, const STVProgrammeNames& names,
                                                      const CDateTime& windowStart, const CDateTime& windowEnd)
{
    CMediaInfoArray candidates(names.m_programmes.GetDatabase());
    names.GetCandidates(BuildNameSearch(rule, true), candidates);
    CMediaInfoArray showings(names.m_programmes.GetDatabase());
    if (candidates.GetCount() > 0)
        (void)GetSearchResults(candidates.GetDatabase(), BuildNameSearch(rule), &showings, false, &candidates, true, -1,
                               nullptr);
    std::vector<std::pair<double, int>> aShowings; // start, index
    for (int i = 0; i < showings.GetCount(); ++i) {
        CDateTime start;
        CDateTime end;
        (void)GetTVProgramTimes(showings.GetFileAt(i), start, end);
        aShowings.emplace_back(start.GetValue(), showings.GetKeyAt(i));
    }
    // The grouping below only joins neighbours, so the showings must be in order of start. Equal
    // starts keep the order the search gave them.
    std::stable_sort(aShowings.begin(), aShowings.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int nMode = static_cast<int>(rule.GetInt(u"Subscription Search Time Mode", 0));
    // Mode 0 keeps every showing. Any other mode keeps at most one per day, or per week in mode 1:
    // the one nearest the anchor.
    if (nMode != 0) {
        double dAnchor = rule.GetDouble(u"Subscription Search Time Anchor", 0);
        // Modes 3 and 4 keep only the anchor's day and replace its time with 20:00 and 03:00.
        if (nMode == 3)
            dAnchor = std::floor(dAnchor) + 20.0 / 24;
        if (nMode == 4)
            dAnchor = std::floor(dAnchor) + 3.0 / 24;
        const bool bWeekly = nMode == 1;
        // The nearest showing may be up to 8 hours away in weekly mode and 3 hours otherwise. With
        // a reference of 20:00, showings at 18:00 and 20:30 give the one at 20:30; a day with only
        // a 16:00 showing gives none.
        const double dLimit = (bWeekly ? 8.0 : 3.0) / 24;
        const double dReference = PositionOf(dAnchor, bWeekly);
        std::vector<std::pair<double, int>> aPicked;
        auto groupOf = [&](double dStart) {
            // A week is named by the number of its first day: day 100 with day-of-week 3 and day
            // 101 with day-of-week 4 both give 98.
            const double dDay = std::floor(dStart);
            return bWeekly ? dDay - (CDateTime(dStart).GetDayOfWeek() - 1) : dDay;
        };
        for (size_t nFirst = 0; nFirst < aShowings.size();) {
            size_t nEnd = nFirst;
            while (nEnd < aShowings.size() && groupOf(aShowings[nEnd].first) == groupOf(aShowings[nFirst].first))
                ++nEnd;
            size_t nBest = nFirst;
            // The strict comparison lets the earlier showing win when two are equally near.
            for (size_t i = nFirst + 1; i < nEnd; ++i)
                if (DistanceOf(PositionOf(aShowings[i].first, bWeekly), dReference, bWeekly) <
                    DistanceOf(PositionOf(aShowings[nBest].first, bWeekly), dReference, bWeekly))
                    nBest = i;
            // The small allowance keeps a showing that lies exactly on the limit from being lost
            // to rounding.
            if (DistanceOf(PositionOf(aShowings[nBest].first, bWeekly), dReference, bWeekly) <= dLimit + 1e-9)
                aPicked.push_back(aShowings[nBest]);
            nFirst = nEnd;
        }
        aShowings = std::move(aPicked);
    }
    // Child rules are exceptions for single showings, matched below by the programme's key.
    const std::vector<int> aChildren = GetChildIDs(rule.nID);
    for (const auto& [dStart, nKey] : aShowings) {
        CMediaFile* pProgram = Database()->GetFileMap()->GetFile(nKey);
        CDateTime start;
        CDateTime end;
        (void)GetTVProgramTimes(pProgram, start, end);
        CTVRecordingAction action;
        action.nRuleID = rule.nID;
        // Without a setting, recording starts one minute before the programme and ends one minute
        // after it.
        int64_t nBefore = rule.GetInt(u"Extend Before Milliseconds", 60000);
        int64_t nAfter = rule.GetInt(u"Extend After Milliseconds", 60000);
        action.nPriority = static_cast<int>(rule.GetInt(u"Priority", 50));
        for (const int nChild : aChildren) {
            const CTVRecordingRulePtr spChild = GetRule(nChild);
            if (!spChild || spChild->GetInt(u"Program Database Key", -1) != nKey)
                continue;
            // The action carries the child's ID, so FindRuleForProgram returns the exception
            // rather than the subscription.
            action.nRuleID = nChild;
            // A cancelled showing stays in the list with nRecord 0, so its rule can still be
            // found.
            if (spChild->GetType() == eRuleCancelled)
                action.nRecord = 0;
            if (spChild->GetType() == eRuleProgram) {
                // A value the child does not set falls back to the subscription's.
                nBefore = spChild->GetInt(u"Extend Before Milliseconds", nBefore);
                nAfter = spChild->GetInt(u"Extend After Milliseconds", nAfter);
                action.nPriority = static_cast<int>(spChild->GetInt(u"Priority", action.nPriority));
            }
        }
        action.start = CDateTime(start.GetValue() - MillisecondsAsDays(nBefore));
        action.end = CDateTime(end.GetValue() + MillisecondsAsDays(nAfter));
        // The showing must fit into the window with its margins included; one that crosses either
        // edge is left out entirely.
        if (action.start.GetValue() < windowStart.GetValue() || action.end.GetValue() > windowEnd.GetValue())
            continue;
        action.strName = rule.strName;
        action.nChannelKey = pProgram ? pProgram->GetInt(u"TV Channel") : -1;
        action.nProgramKey = nKey;
        action.strDescription = pProgram ? pProgram->GetString(u"Description") : CWString();
        m_aActions.push_back(std::move(action));
    }
}

void CTVRecordingDatabase::RebuildActions()
{
    m_aActions.clear();
    // Returning here leaves the valid flag and the tick count as they were, so the next GetActions
    // tries again instead of waiting out the minute.
    if (m_mapRules.empty() || !Database())
        return;
    const double dNow = GetCurrentTimeAsDate().GetValue();
    // The window runs from one day back to 14 days ahead.
    const CDateTime windowStart(dNow - 1);
    const CDateTime windowEnd(dNow + 14);
    CMediaInfoArray channels(Database());
    (void)GetTVChannels(channels, true, CWString(), Database());
    CMediaInfoArray programmes(Database());
    (void)GetTVPrograms(nullptr, programmes, CDateTime(), CDateTime(), false, Database());
    std::unique_ptr<STVProgrammeNames> spNames;
    // Only rules without a parent are walked here; the children of a by-name subscription take
    // effect through AddNameSubscriptionActions.
    for (const int nID : GetChildIDs(0)) {
        const CTVRecordingRule& rule = *GetRule(nID);
        const int nType = rule.GetType();
        CTVRecordingAction action;
        action.nRuleID = rule.nID;
        action.strName = rule.strName;
        action.nPriority = static_cast<int>(rule.GetInt(u"Priority", 50));
        if (nType == eRuleProgram || nType == eRuleCancelled) {
            // Without a programme there are no times to record, so the rule yields no action.
            CMediaFile* pProgram = GetRuleProgramTimes(rule, action.start, action.end);
            if (!pProgram || windowStart.GetValue() > action.start.GetValue() ||
                action.end.GetValue() > windowEnd.GetValue())
                continue;
            action.nChannelKey = pProgram->GetInt(u"TV Channel");
            action.nProgramKey = pProgram->GetKey();
            action.nRecord = nType == eRuleProgram ? 1 : 0;
            action.strDescription = pProgram->GetString(u"Description");
            m_aActions.push_back(action);
        } else if (nType == eRuleTimeSlot) {
            const double dTime = rule.GetDouble(u"Subscription Time Start Time", 0);
            const double dLength = MillisecondsAsDays(rule.GetInt(u"Subscription Time Duration Milliseconds", 0));
            CWStringArray astrDays;
            (void)astrDays.Split(rule.GetString(u"Subscription Time Days").View(), u";", true, ESplitEmpty::DropAll);
            action.nChannelKey = static_cast<int>(rule.GetInt(u"Subscription Channels", -1));
            // 22 days, from seven days ago to 14 days ahead: at 100.6 the loop covers days 93 to
            // 114. Unlike the other kinds, these occurrences are not tested against the window.
            for (int k = 0; k < 22; ++k) {
                const double dStart = std::floor(dNow - 7 + k) + dTime;
                // The days are stored as day-of-week numbers in text form, so the comparison is
                // made on text. An empty list matches no day.
                const CWString strDay = CWString::FormatNew(u"%d", CDateTime(dStart).GetDayOfWeek());
                bool bListed = false;
                for (int i = 0; i < astrDays.GetCount(); ++i)
                    bListed = bListed || astrDays[i].CompareNoCase(strDay.View()) == 0;
                if (!bListed)
                    continue;
                action.start = CDateTime(dStart);
                action.end = CDateTime(dStart + dLength);
                m_aActions.push_back(action);
            }
        } else if (nType == eRuleManual) {
            // Here the start time is a full date, while the time slot above adds it to each day as
            // a time of day.
            action.start = CDateTime(rule.GetDouble(u"Subscription Time Start Time", 0));
            action.end = CDateTime(action.start.GetValue() +
                                   MillisecondsAsDays(rule.GetInt(u"Subscription Time Duration Milliseconds", 0)));
            action.nChannelKey = static_cast<int>(rule.GetInt(u"Subscription Channels", -1));
            if (action.start.GetValue() >= windowStart.GetValue() && action.end.GetValue() <= windowEnd.GetValue())
                m_aActions.push_back(action);
        } else if (nType == eRuleByName) {
            // Grouping the whole guide is costly, so it waits for the first by-name rule and is
            // then shared by the later ones.
            if (!spNames)
                spNames = std::make_unique<STVProgrammeNames>(programmes);
            AddNameSubscriptionActions(rule, *spNames, windowStart, windowEnd);
        }
    }
    m_bActionsValid = true;
    // Taken after the work, so the minute counts from the end of the rebuild.
    m_nRebuildTicks = CClock::Get().GetTickCount64();
}

void CTVRecordingDatabase::GetActions(CTVRecordingActionArray& aActions, bool bCurrentOnly)
{
    CLogScope scope(eLogTV, u"CTVRecordingDatabase::GetActions");
    aActions.clear();
    if (!m_bActionsValid || CClock::Get().GetTickCount64() - m_nRebuildTicks > kActionsLifeMs)
        RebuildActions();
    // Filtering and trimming change only this copy; the stored actions keep their full times for
    // the next call, whichever mode it asks for.
    aActions = m_aActions;
    if (aActions.empty())
        return;
    const double dNow = GetCurrentTimeAsDate().GetValue();
    if (bCurrentOnly) {
        // An action counts as current from five seconds before its start up to and including its
        // end.
        std::erase_if(aActions, [&](const CTVRecordingAction& action) {
            return dNow > action.end.GetValue() || dNow < action.start.GetValue() - 5 / kSecondsPerDay;
        });
    }
    LogLine(eLogTV, u"CTVRecordingDatabase::GetActions", u"%d actions", static_cast<int>(aActions.size()));
    std::vector<bool> abDropped(aActions.size(), false);
    // Only actions of one channel meet: each channel's actions are paired among themselves, in
    // their order, which makes the same changes as pairing all of them.
    std::unordered_map<int, std::vector<size_t>> mapChannels;
    for (size_t i = 0; i < aActions.size(); ++i)
        mapChannels[aActions[i].nChannelKey].push_back(i);
    for (const auto& [nChannel, anIndexes] : mapChannels) {
        for (const size_t i : anIndexes) {
            for (const size_t j : anIndexes)
                TrimMeetingActions(aActions, abDropped, i, j, bCurrentOnly, dNow);
        }
    }
    // Going backwards keeps the lower indexes valid while elements are erased.
    for (size_t i = aActions.size(); i-- > 0;)
        if (abDropped[i])
            aActions.erase(aActions.begin() + static_cast<std::ptrdiff_t>(i));
}

// Goes through the actions rather than the rules, so subscriptions, time slots and manual
// recordings are found as well. The first matching action in list order decides; null means that
// the programme is unknown or nothing covers it.
CTVRecordingRulePtr CTVRecordingDatabase::FindRuleForProgram(int nProgramKey)
{
    CMediaFile* pProgram = Database() ? Database()->GetFileMap()->GetFile(nProgramKey) : nullptr;
    if (!pProgram)
        return nullptr;
    CTVRecordingActionArray aActions;
    GetActions(aActions, false);
    CDateTime start;
    CDateTime end;
    (void)GetTVProgramTimes(pProgram, start, end);
    const int nChannel = pProgram->GetInt(u"TV Channel");
    for (const CTVRecordingAction& action : aActions) {
        if (action.nChannelKey != nChannel)
            continue;
        const STimeRangeRelation relation = CompareTimeRanges(action.start, action.end, start, end, 60);
        // Relation 5 is enough by itself; the others from 3 up need five minutes in common. A
        // recording that ends at 21:01 because of its margin shares only 60 s with the programme
        // starting at 21:00, so it does not count as covering it.
        if (relation.nRelation == 5 || (relation.nRelation >= 3 && relation.dOverlapSeconds >= 300 - 1e-6))
            return GetRule(action.nRuleID);
    }
    return nullptr;
}
