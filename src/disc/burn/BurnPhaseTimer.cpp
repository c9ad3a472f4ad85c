/*
 * Times the phases of one burn and folds their lengths into averages kept in the settings. The
 * constructor loads the stored sums, NextPhase closes the running phase and starts the following
 * one, and Stop closes the last, updates the averages and writes them back. Call Stop once per
 * timer, because a further call counts the finished phases again.
 */
#include "disc/burn/BurnPhaseTimer.h"

#include <cstdio>
#include <cstdlib>

#include "system/settings/SettingsKey.h"

namespace {

constexpr int kAverageSamples = 10;

CWString CountedToken(const CWString& strText)
{
    return CWString::FormatNew(u"(%d:%s)", strText.GetLength(), strText);
}

// The next counted token from nPos; false at a malformed one.
bool ReadToken(const std::string& strText, size_t& nPos, std::string& strToken)
{
    if (nPos >= strText.size() || strText[nPos] != '(')
        return false;
    const size_t nColon = strText.find(':', nPos);
    if (nColon == std::string::npos)
        return false;
    // The closing bracket's place follows from the length, not from a search. For "(2:10)" at 0
    // the colon is at 2, the bracket must be at 5, the token is "10" and nPos moves to 6.
    const long nLength = std::strtol(strText.c_str() + nPos + 1, nullptr, 10);
    if (nLength < 0 || nColon + 1 + static_cast<size_t>(nLength) >= strText.size() ||
        strText[nColon + 1 + static_cast<size_t>(nLength)] != ')')
        return false;
    strToken = strText.substr(nColon + 1, static_cast<size_t>(nLength));
    nPos = nColon + 2 + static_cast<size_t>(nLength);
    return true;
}

} // namespace

void CBurnPhase::UpdateAverage()
{
    // Requiring nElapsed above zero also keeps the rate's division below valid; a phase shorter
    // than a second adds no sample.
    if (nPercent != 100 || nElapsed <= 0)
        return;
    if (nKind == 0) {
        // At ten samples one average share leaves before the new time enters: a sum of 100 loses
        // 10, then a 20-second phase makes it 110 over ten samples, an average of 11.
        if (nSamples >= kAverageSamples) {
            nSecondsSum -= nSecondsSum / nSamples;
            --nSamples;
        }
        nSecondsSum += nElapsed;
    } else {
        if (nSamples >= kAverageSamples) {
            dRateSum -= dRateSum / nSamples;
            --nSamples;
        }
        dRateSum += static_cast<double>(nQuantity) / nElapsed;
    }
    ++nSamples;
}

CWString CBurnPhase::StoredText() const
{
    char szRate[64] = {};
    std::snprintf(szRate, sizeof(szRate), "%.2f", dRateSum);
    return CountedToken(CWString::FormatNew(u"%d", nSamples)) + CountedToken(CWString::FormatNew(u"%d", nKind)) +
           CountedToken(CWString::FormatNew(u"%d", nSecondsSum)) + CountedToken(CWString::FromUtf8(szRate));
}

bool CBurnPhase::ReadStoredText(const CWString& strText)
{
    const std::string strUtf8 = strText.ToUtf8();
    std::string astrTokens[4];
    size_t nPos = 0;
    for (std::string& strToken : astrTokens) {
        if (!ReadToken(strUtf8, nPos, strToken))
            return false;
    }
    // The fields are set after the four tokens have been read, so a malformed text leaves the
    // phase with the sums it had.
    nSamples = std::atoi(astrTokens[0].c_str());
    nKind = std::atoi(astrTokens[1].c_str());
    nSecondsSum = std::atoi(astrTokens[2].c_str());
    dRateSum = std::strtod(astrTokens[3].c_str(), nullptr);
    return true;
}

CBurnPhaseTimer::CBurnPhaseTimer(const CWString& strKey, const std::vector<CWString>& astrPhases) : m_strKey(strKey)
{
    CSettingsKey key;
    const bool bOpen = OpenSettingsKey(strKey, key);
    for (const CWString& strName : astrPhases) {
        CBurnPhase phase;
        phase.strName = strName;
        if (bOpen)
            (void)phase.ReadStoredText(key.ReadString(CWString::FormatNew(u"ET %s", strName)));
        m_aPhases.push_back(phase);
    }
}

void CBurnPhaseTimer::NextPhase(int64_t nNowMs)
{
    // The first call moves from -1 to phase 0 with nothing to close. In the last phase the call
    // does nothing, leaving that phase for Stop.
    if (m_nCurrent + 1 >= GetPhaseCount())
        return;
    if (CBurnPhase* pPhase = GetPhase(m_nCurrent)) {
        pPhase->nPercent = 100;
        pPhase->nElapsed = static_cast<int>((nNowMs - pPhase->nStart) / 1000);
    }
    ++m_nCurrent;
    m_aPhases[static_cast<size_t>(m_nCurrent)].nStart = nNowMs;
}

void CBurnPhaseTimer::Stop(int64_t nNowMs)
{
    if (CBurnPhase* pPhase = GetPhase(m_nCurrent)) {
        pPhase->nPercent = 100;
        pPhase->nElapsed = static_cast<int>((nNowMs - pPhase->nStart) / 1000);
    }
    m_nCurrent = GetPhaseCount();
    CSettingsKey key;
    if (!OpenSettingsKey(m_strKey, key, kSettingsCreate))
        return;
    for (CBurnPhase& phase : m_aPhases) {
        if (phase.nPercent != 100)
            continue;
        phase.UpdateAverage();
        (void)key.WriteString(CWString::FormatNew(u"ET %s", phase.strName), phase.StoredText());
    }
}

CBurnPhase* CBurnPhaseTimer::GetPhase(int nIndex)
{
    return nIndex >= 0 && nIndex < GetPhaseCount() ? &m_aPhases[static_cast<size_t>(nIndex)] : nullptr;
}
