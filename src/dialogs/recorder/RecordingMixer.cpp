/*
 * Chooses a recording source on a device's mixer and can put the lines' volume and mute back
 * afterwards. Lines are reached by walking them in order: each step makes one line current, and
 * the volume and mute calls act on that line. Opening a mixer fills a snapshot of its lines, which
 * the searches for a microphone, line-in or CD line read without asking the backend again.
 * Selecting a source takes a new snapshot while it changes the lines, so the restore has to run
 * before the next selection, and before the mixer is closed or another is opened. Failures return
 * false and leave a stage number in the object.
 */
#include "dialogs/recorder/RecordingMixer.h"

#include <algorithm>

namespace {

// Not owned: nothing here deletes it. A CRecordingMixer copies the pointer when it is constructed,
// so a later SetMixerBackend does not reach existing mixers, and the backend must outlive any
// mixer still open on it.
IMixerBackend* g_pMixerBackend = nullptr;

CWString Lower(const CWString& strText)
{
    CWString strLower = strText;
    strLower.MakeLower();
    return strLower;
}

// Only strName is lowered, so pszPart has to be given in lower case.
bool Contains(const CWString& strName, const char16_t* pszPart)
{
    return Lower(strName).Find(pszPart) >= 0;
}

} // namespace

IMixerBackend* GetMixerBackend()
{
    return g_pMixerBackend;
}

void SetMixerBackend(IMixerBackend* pBackend)
{
    g_pMixerBackend = pBackend;
}

// Closes the mixer but does not put volume or mute back; RestoreSources has to be called while the
// mixer is still open.
CRecordingMixer::~CRecordingMixer()
{
    CloseMixer();
}

// Returns false so that callers can record the stage and leave in one statement. Success does not
// reset the stage, so it means something only right after a failed call.
bool CRecordingMixer::Fail(int nStage)
{
    m_nErrorStage = nStage;
    return false;
}

// Devices that refuse the probe are left out, so a list index is not a wave-in id: with ids 0, 1
// and 2 and id 1 refused, index 1 holds waveInId 2.
int CRecordingMixer::EnumerateDevices()
{
    m_aDevices.clear();
    const int nCount = m_pBackend ? m_pBackend->GetWaveInCount() : 0;
    for (int i = 0; i < nCount; ++i) {
        WaveInDeviceInfo info;
        info.waveInId = i;
        if (m_pBackend->ProbeWaveIn(i, info.name, info.mixerId))
            m_aDevices.push_back(info);
    }
    return int(m_aDevices.size());
}

bool CRecordingMixer::GetDevice(int nIndex, CWString& strName, int& nMixerId, int& nWaveIn) const
{
    if (nIndex < 0 || nIndex >= int(m_aDevices.size()))
        return false;
    strName = m_aDevices[size_t(nIndex)].name;
    nMixerId = m_aDevices[size_t(nIndex)].mixerId;
    nWaveIn = m_aDevices[size_t(nIndex)].waveInId;
    return true;
}

bool CRecordingMixer::GetDeviceInfo(int nIndex, WaveInDeviceInfo& info) const
{
    if (nIndex < 0 || nIndex >= int(m_aDevices.size()))
        return false;
    info = m_aDevices[size_t(nIndex)];
    return true;
}

void CRecordingMixer::CloseMixer()
{
    if (m_bOpen && m_pBackend)
        m_pBackend->CloseMixer();
    m_bOpen = false;
}

// Any mixer already open is closed first. nCount is the number of lines in the snapshot, so it
// never exceeds kMaxSnapshotLines.
bool CRecordingMixer::OpenMixer(int nMixerId, int& nCount)
{
    CloseMixer();
    nCount = 0;
    m_nMixerId = nMixerId;
    if (!m_pBackend || nMixerId < 0 || nMixerId > m_pBackend->GetMixerCount() - 1)
        return Fail(1);
    if (!m_pBackend->OpenMixer(nMixerId))
        return Fail(2);
    // Set before the capabilities are read, because CloseMixer calls the backend only while this
    // flag is true; otherwise a failure at stage 3 would leave the backend's mixer open.
    m_bOpen = true;
    if (!m_pBackend->ReadCapabilities()) {
        CloseMixer();
        return Fail(3);
    }
    bool bFound = false;
    TakeSnapshot(0, nullptr, 0, bFound);
    nCount = m_nSourceCount;
    return true;
}

// One walk serves two purposes. With pLineName null it only records the lines; with a name it also
// gives the matching line nVolume, unmutes it and mutes the others. bFound is only ever set to
// true, so the caller must pass it in as false.
void CRecordingMixer::TakeSnapshot(int nComponentType, const CWString* pLineName, int nVolume, bool& bFound)
{
    m_nSourceCount = 0;
    int nType = 0;
    CWString strName;
    for (bool bFirst = true; NextSourceLine(bFirst, nType, strName); bFirst = false) {
        // The values are read before the selection below changes this line, so the snapshot holds
        // the state that RestoreSources is to bring back.
        if (m_nSourceCount < kMaxSnapshotLines) {
            MixerSourceLine& entry = m_aSources[m_nSourceCount++];
            entry.componentType = nType;
            entry.name = strName;
            int nMinimum = 0;
            int nMaximum = 0;
            // Stays 0 when the line has no volume control; when the control exists but cannot be
            // read, LineVolume supplies its maximum.
            entry.volume = 0;
            (void)LineVolume(false, entry.volume, nMinimum, nMaximum);
            entry.mute = 0;
            (void)LineMute(false, entry.mute);
        }
        if (!pLineName)
            continue;
        // Type and name must both match, the name in any case. The volume goes through a copy
        // because LineVolume writes its result back into the argument.
        if (nType == nComponentType && strName.CompareNoCase(*pLineName) == 0) {
            int nValue = nVolume;
            int nMinimum = 0;
            int nMaximum = 0;
            (void)LineVolume(true, nValue, nMinimum, nMaximum);
            int nMuted = 0;
            (void)LineMute(true, nMuted);
            bFound = true;
        } else if (nType != kComponentSynthesizer && nType != kComponentWaveOut) {
            int nMuted = 1;
            (void)LineMute(true, nMuted);
        }
    }
}

bool CRecordingMixer::NextSourceLine(bool bFirst, int& nComponentType, CWString& strName)
{
    if (!m_bOpen)
        return false;
    if (bFirst) {
        int nChannels = 0;
        m_nNextLine = 0;
        m_nLineCount = 0;
        if (!m_pBackend->GetDestination(m_nLineCount, nChannels)) {
            // Without the destination the mixer is of no use: it is closed.
            CloseMixer();
            return Fail(4);
        }
    }
    if (m_nNextLine >= m_nLineCount)
        return false;
    if (!m_pBackend->GetSourceLine(m_nNextLine, nComponentType, strName))
        return Fail(5);
    // LineVolume and LineMute take no line argument; they act on this index until the next
    // successful step.
    m_nCurrentLine = m_nNextLine++;
    return true;
}

bool CRecordingMixer::ControlValues(EMixerControl eControl, std::vector<int>& anValues, SMixerControlInfo& info)
{
    if (!m_bOpen || m_nCurrentLine < 0 || !m_pBackend->GetControl(m_nCurrentLine, eControl, info))
        return Fail(6);
    // At least one value even if the control reports no channels. On success the vector is not
    // empty, so callers may use front() and back().
    anValues.assign(size_t(std::max(info.nChannels, 1)), 0);
    if (!m_pBackend->GetValues(m_nCurrentLine, eControl, anValues) || anValues.empty())
        return Fail(7);
    return true;
}

// Reads the current line's volume, or sets it when bSet is true. The range is filled in as soon as
// the control is found, even if reading the values then fails; without a control, no argument is
// changed.
bool CRecordingMixer::LineVolume(bool bSet, int& nValue, int& nMinimum, int& nMaximum)
{
    SMixerControlInfo info;
    if (!m_bOpen || m_nCurrentLine < 0 || !m_pBackend->GetControl(m_nCurrentLine, EMixerControl::Volume, info))
        return Fail(6);
    nMinimum = info.nMinimum;
    nMaximum = info.nMaximum;
    std::vector<int> anValues(size_t(std::max(info.nChannels, 1)), 0);
    if (!m_pBackend->GetValues(m_nCurrentLine, EMixerControl::Volume, anValues) || anValues.empty()) {
        nValue = info.nMaximum;
        return Fail(7);
    }
    if (bSet) {
        // First and last are left and right in stereo and the same element in mono. Any channels
        // between them are written back as they were read.
        anValues.front() = nValue;
        anValues.back() = nValue;
        if (!m_pBackend->SetValues(m_nCurrentLine, EMixerControl::Volume, anValues))
            return Fail(8);
    }
    nValue = anValues.front();
    return true;
}

bool CRecordingMixer::LineMute(bool bSet, int& nMuted)
{
    SMixerControlInfo info;
    std::vector<int> anValues;
    if (!ControlValues(EMixerControl::Mute, anValues, info)) {
        // A mute state that cannot be read counts as not muted; when setting, nMuted keeps the
        // caller's value.
        if (!bSet)
            nMuted = 0;
        return false;
    }
    if (bSet) {
        anValues.front() = nMuted ? 1 : 0;
        anValues.back() = nMuted ? 1 : 0;
        if (!m_pBackend->SetValues(m_nCurrentLine, EMixerControl::Mute, anValues))
            return Fail(8);
        return true;
    }
    // Muted only if both the first and last channels are: values 1 and 0 give 0.
    nMuted = anValues.front() != 0 && anValues.back() != 0 ? 1 : 0;
    return true;
}

// Turns on the entry named strName in the destination's input list and turns the others off. If no
// item has that name, the list is left as it is and the result is still true.
bool CRecordingMixer::SelectInputLine(const CWString& strName)
{
    std::vector<CWString> astrItems;
    std::vector<int> anValues;
    int nSources = 0;
    int nChannels = 0;
    if (!m_bOpen || !m_pBackend->GetDestination(nSources, nChannels))
        return Fail(4);
    if (!m_pBackend->GetInputList(astrItems, anValues))
        return Fail(6);
    // Values per item, since the list holds one for each channel: 2 items with 4 values give a
    // step of 2, and choosing the second item writes 0, 0, 1, 1.
    const size_t nStep = astrItems.empty() ? 1 : std::max<size_t>(1, anValues.size() / astrItems.size());
    bool bMatched = false;
    for (size_t i = 0; i < astrItems.size(); ++i) {
        const bool bThis = astrItems[i] == strName;
        bMatched = bMatched || bThis;
        for (size_t c = 0; c < nStep && i * nStep + c < anValues.size(); ++c)
            anValues[i * nStep + c] = bThis ? 1 : 0;
    }
    if (bMatched && !m_pBackend->SetInputList(anValues))
        return Fail(8);
    return true;
}

// The result depends on finding the line alone. The input list is set as an extra step whose
// failure is ignored, so a mixer without such a list can still be used.
bool CRecordingMixer::SelectSource(int nComponentType, const CWString& strLineName, int nVolume)
{
    bool bFound = false;
    TakeSnapshot(nComponentType, &strLineName, nVolume, bFound);
    if (!bFound)
        return false;
    (void)SelectInputLine(strLineName);
    return true;
}

// Walks the lines directly instead of through TakeSnapshot, which would overwrite the saved
// values. Lines are matched to their entries by type and name, not by position.
void CRecordingMixer::RestoreSources()
{
    int nType = 0;
    CWString strName;
    for (bool bFirst = true; NextSourceLine(bFirst, nType, strName); bFirst = false) {
        for (int i = 0; i < m_nSourceCount; ++i) {
            const MixerSourceLine& entry = m_aSources[i];
            if (entry.componentType != nType || entry.name.CompareNoCase(strName) != 0)
                continue;
            int nValue = entry.volume;
            int nMinimum = 0;
            int nMaximum = 0;
            (void)LineVolume(true, nValue, nMinimum, nMaximum);
            int nMuted = entry.mute;
            (void)LineMute(true, nMuted);
        }
    }
}

// Prefers the first microphone line with "mic" in its name and otherwise takes the first
// microphone line. Reads only the snapshot.
bool CRecordingMixer::FindMicrophoneLine(int& nComponentType, CWString& strName) const
{
    const MixerSourceLine* pFirst = nullptr;
    for (int i = 0; i < m_nSourceCount; ++i) {
        const MixerSourceLine& entry = m_aSources[i];
        if (entry.componentType != kComponentMicrophone)
            continue;
        if (!pFirst)
            pFirst = &entry;
        if (Contains(entry.name, u"mic")) {
            pFirst = &entry;
            break;
        }
    }
    if (!pFirst)
        return false;
    nComponentType = pFirst->componentType;
    strName = pFirst->name;
    return true;
}

bool CRecordingMixer::FindLineInLine(int& nComponentType, CWString& strName) const
{
    std::vector<const MixerSourceLine*> apCandidates;
    for (int i = 0; i < m_nSourceCount; ++i)
        if (m_aSources[i].componentType == kComponentLine || m_aSources[i].componentType == kComponentAuxiliary)
            apCandidates.push_back(&m_aSources[i]);
    if (apCandidates.empty())
        return false;
    const auto find = [&](auto fnWanted) -> const MixerSourceLine* {
        for (const MixerSourceLine* pEntry : apCandidates)
            if (fnWanted(*pEntry))
                return pEntry;
        return nullptr;
    };
    const MixerSourceLine* pChosen = apCandidates.size() == 1 ? apCandidates.front() : nullptr;
    if (!pChosen)
        pChosen = find(
            [](const MixerSourceLine& e) { return e.componentType == kComponentLine && Contains(e.name, u"line"); });
    if (!pChosen)
        pChosen = find([](const MixerSourceLine& e) { return Contains(e.name, u"line"); });
    if (!pChosen)
        pChosen = find([](const MixerSourceLine& e) { return Contains(e.name, u"aux"); });
    if (!pChosen)
        pChosen = find([](const MixerSourceLine& e) { return e.componentType == kComponentLine; });
    if (!pChosen)
        pChosen = apCandidates.front();
    nComponentType = pChosen->componentType;
    strName = pChosen->name;
    return true;
}

// Line-type sources are tried only when there is no compact disc line at all. Within a type, a
// name containing "cd" wins over the first line found.
bool CRecordingMixer::FindCDLine(int& nComponentType, CWString& strName) const
{
    for (int nType : {kComponentCompactDisc, kComponentLine}) {
        const MixerSourceLine* pFirst = nullptr;
        for (int i = 0; i < m_nSourceCount; ++i) {
            const MixerSourceLine& entry = m_aSources[i];
            if (entry.componentType != nType)
                continue;
            if (!pFirst)
                pFirst = &entry;
            if (Contains(entry.name, u"cd")) {
                pFirst = &entry;
                break;
            }
        }
        if (pFirst) {
            nComponentType = pFirst->componentType;
            strName = pFirst->name;
            return true;
        }
    }
    return false;
}

// Stops at the first device whose mixer has a usable line and leaves that mixer open, so that
// RestoreSources can work later. On failure nWaveIn is 0, which is also a valid id, so the result
// has to be checked.
bool CRecordingMixer::OpenCDSource(int nVolume, int& nWaveIn)
{
    nWaveIn = 0;
    (void)EnumerateDevices();
    for (int i = 0; i < int(m_aDevices.size()); ++i) {
        CWString strName;
        int nMixerId = 0;
        int nDevice = 0;
        int nCount = 0;
        int nType = 0;
        CWString strLine;
        // The order matters: OpenMixer takes the snapshot that FindCDLine searches.
        if (!GetDevice(i, strName, nMixerId, nDevice) || !OpenMixer(nMixerId, nCount) || !FindCDLine(nType, strLine)) {
            CloseMixer();
            continue;
        }
        (void)SelectSource(nType, strLine, nVolume);
        nWaveIn = nDevice;
        return true;
    }
    return false;
}
