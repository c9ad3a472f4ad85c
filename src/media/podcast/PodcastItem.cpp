/*
 * Ranks podcast items for fetching and measures how long each has waited since its last attempt.
 * Compare decides by request, kind, loaded state, date and tries, and only on a tie in all of
 * these by the waiting time.
 */
#include "media/podcast/PodcastItem.h"

#include "core/Clock.h"

CPodcastItem::CPodcastItem(const CWString& strUrl) : m_nLastAttemptTick(CClock::Get().GetTickCount64()), url(strUrl)
{
}

int64_t CPodcastItem::GetSecondsSinceLastAttempt() const
{
    const uint64_t nNow = CClock::Get().GetTickCount64();
    // A clock reading at or before the stored tick gives 0, because the unsigned difference would
    // otherwise wrap; 2500 ms give 2.
    return nNow > m_nLastAttemptTick ? static_cast<int64_t>((nNow - m_nLastAttemptTick) / 1000) : 0;
}

void CPodcastItem::RestartLastAttempt()
{
    m_nLastAttemptTick = CClock::Get().GetTickCount64();
}

int CPodcastItem::Compare(const CPodcastItem* pCurrent, const CPodcastItem& candidate)
{
    if (!pCurrent)
        return 1;
    if ((pCurrent->requested != 0) != (candidate.requested != 0))
        return candidate.requested ? 1 : -1;
    if (pCurrent->GetKind() != candidate.GetKind())
        return candidate.GetKind() - pCurrent->GetKind();
    if ((pCurrent->loaded != 0) != (candidate.loaded != 0))
        return candidate.loaded ? -1 : 1;
    if (pCurrent->date != candidate.date)
        return candidate.date > pCurrent->date ? 1 : -1;
    // Fewer tries win: 3 for the current and 1 for the candidate give 2, so the candidate goes
    // first.
    if (pCurrent->tries != candidate.tries)
        return static_cast<int>(pCurrent->tries) - static_cast<int>(candidate.tries);
    return static_cast<int>(candidate.GetSecondsSinceLastAttempt() - pCurrent->GetSecondsSinceLastAttempt());
}

void CPodcastItem::CopyState(const CPodcastItem& from)
{
    reasons = from.reasons;
    loaded = from.loaded;
    downloading = from.downloading;
    requested = from.requested.load();
    fileKey = from.fileKey.load();
    tries = from.tries;
    date = from.date;
    m_nLastAttemptTick = from.m_nLastAttemptTick;
    url = from.url;
}
