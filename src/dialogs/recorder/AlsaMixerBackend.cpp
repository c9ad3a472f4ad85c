/*
 * Presents ALSA sound cards to the recorder as numbered wave-in devices and mixers, and lets the
 * analog volume dialogs set a source line's volume. Cards and capture devices are listed once,
 * when a backend is constructed; OpenMixer then collects one card's capture elements, and the line
 * and input list methods work on that collection until CloseMixer. CMixerLineVolumes goes through
 * CRecordingMixer instead of calling ALSA itself. InstallRecordingMixer has to run before
 * AlsaCaptureDevice can name a device, because it sets the shared backend pointer used there.
 */
#include "dialogs/recorder/AlsaMixerBackend.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "disc/analog/RecorderControl.h"

namespace {

constexpr int kMixerUnits = 65535;

struct SCaptureDevice {
    int nCard = 0;
    int nDevice = 0;
    // The card's position in the list of opened cards, not its ALSA number: if cards 0 and 2 open,
    // their mixer ids are 0 and 1.
    int nMixerId = 0;
    CWString strName;
};

CWString Lower(const char* pszText)
{
    CWString strText = CWString::FromUtf8(pszText ? pszText : "");
    strText.MakeLower();
    return strText;
}

// Guesses the type from parts of the element's name, ignoring case. The order of the tests
// matters, as the first hit wins: "Mic/Line" is a microphone, not a line. A null or unknown name
// ends as auxiliary.
int ComponentTypeOf(const char* pszName)
{
    const CWString strName = Lower(pszName);
    if (strName.Find(u"mic") >= 0)
        return kComponentMicrophone;
    if (strName.Find(u"cd") >= 0)
        return kComponentCompactDisc;
    if (strName.Find(u"line") >= 0)
        return kComponentLine;
    if (strName.Find(u"synth") >= 0 || strName.Find(u"midi") >= 0)
        return kComponentSynthesizer;
    if (strName.Find(u"pcm") >= 0 || strName.Find(u"wave") >= 0)
        return kComponentWaveOut;
    return kComponentAuxiliary;
}

// The capture devices of every card, found once.
std::vector<SCaptureDevice> FindCaptureDevices(std::vector<int>& anCards)
{
    std::vector<SCaptureDevice> aDevices;
    // Once, not per loop pass: alloca's memory lasts until the function returns.
    snd_ctl_card_info_t* pCardInfo = nullptr;
    snd_ctl_card_info_alloca(&pCardInfo);
    snd_pcm_info_t* pInfo = nullptr;
    snd_pcm_info_alloca(&pInfo);
    int nCard = -1;
    // ALSA starts the search at -1 and sets the number back to -1 after the last card, so a
    // machine without cards leaves both lists empty.
    while (snd_card_next(&nCard) == 0 && nCard >= 0) {
        snd_ctl_t* pControl = nullptr;
        const std::string strCard = "hw:" + std::to_string(nCard);
        if (snd_ctl_open(&pControl, strCard.c_str(), 0) < 0)
            continue;
        // Taken before the push, so it is the index this card is about to get. A card is listed
        // even if no capture device is found on it, so there can be mixers without a wave-in
        // device.
        const int nMixerId = static_cast<int>(anCards.size());
        anCards.push_back(nCard);
        const std::string strCardName = snd_ctl_card_info(pControl, pCardInfo) == 0
                                            ? snd_ctl_card_info_get_name(pCardInfo)
                                            : strCard;
        int nDevice = -1;
        while (snd_ctl_pcm_next_device(pControl, &nDevice) == 0 && nDevice >= 0) {
            snd_pcm_info_set_device(pInfo, static_cast<unsigned>(nDevice));
            snd_pcm_info_set_subdevice(pInfo, 0);
            snd_pcm_info_set_stream(pInfo, SND_PCM_STREAM_CAPTURE);
            // Fails for a device that has no capture side, such as one that only plays; the search
            // goes on with the next device.
            if (snd_ctl_pcm_info(pControl, pInfo) < 0)
                continue;
            aDevices.push_back(
                {nCard, nDevice, nMixerId, CWString::FromUtf8(strCardName + ": " + snd_pcm_info_get_name(pInfo))});
        }
        snd_ctl_close(pControl);
    }
    return aDevices;
}

class CAlsaMixerBackend final : public IMixerBackend {
public:
    // FindCaptureDevices fills m_anCards while m_aDevices is being initialized. That works because
    // m_anCards is declared first and so already constructed; swapping the two declarations would
    // break it.
    CAlsaMixerBackend() : m_aDevices(FindCaptureDevices(m_anCards)) {}
    ~CAlsaMixerBackend() override { CloseMixer(); }

    const std::vector<SCaptureDevice>& GetDevices() const { return m_aDevices; }

    int GetWaveInCount() override { return static_cast<int>(m_aDevices.size()); }

    bool ProbeWaveIn(int nWaveIn, CWString& strName, int& nMixerId) override
    {
        if (nWaveIn < 0 || nWaveIn >= GetWaveInCount())
            return false;
        const SCaptureDevice& device = m_aDevices[size_t(nWaveIn)];
        const std::string strPcm = "plughw:" + std::to_string(device.nCard) + "," + std::to_string(device.nDevice);
        snd_pcm_t* pPcm = nullptr;
        // Non-blocking, so that a device in use by another program makes the open fail instead of
        // holding up the caller.
        if (snd_pcm_open(&pPcm, strPcm.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
            return false;
        // Asks for 16-bit stereo at 44100 Hz with resampling allowed and a latency of 500000
        // microseconds. The name and mixer id are filled in even when the device refuses this; the
        // return value tells the difference.
        const bool bTaken = snd_pcm_set_params(pPcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, 44100, 1,
                                               500000) == 0;
        snd_pcm_close(pPcm);
        strName = device.strName;
        nMixerId = device.nMixerId;
        return bTaken;
    }

    int GetMixerCount() override { return static_cast<int>(m_anCards.size()); }

    // Closes the previous mixer first, so one card at most is open at a time. On failure nothing
    // stays open, and the other methods then find no lines.
    bool OpenMixer(int nMixerId) override
    {
        CloseMixer();
        if (nMixerId < 0 || nMixerId >= GetMixerCount())
            return false;
        const std::string strCard = "hw:" + std::to_string(m_anCards[size_t(nMixerId)]);
        if (snd_mixer_open(&m_pMixer, 0) < 0)
            return false;
        if (snd_mixer_attach(m_pMixer, strCard.c_str()) < 0 ||
            snd_mixer_selem_register(m_pMixer, nullptr, nullptr) < 0 || snd_mixer_load(m_pMixer) < 0) {
            CloseMixer();
            return false;
        }
        for (snd_mixer_elem_t* pElem = snd_mixer_first_elem(m_pMixer); pElem; pElem = snd_mixer_elem_next(pElem)) {
            if (!snd_mixer_selem_is_active(pElem))
                continue;
            // The first capture enumeration becomes the input list and later ones are ignored.
            // Enumerations never become source lines.
            if (snd_mixer_selem_is_enum_capture(pElem))
                m_pInputList = m_pInputList ? m_pInputList : pElem;
            else if (snd_mixer_selem_has_capture_volume(pElem) || snd_mixer_selem_has_capture_switch(pElem))
                m_apLines.push_back(pElem);
        }
        return true;
    }

    // There is nothing left to read, as OpenMixer has already loaded the elements.
    bool ReadCapabilities() override { return m_pMixer != nullptr; }

    // Can be called repeatedly. The element pointers belong to the mixer handle and dangle once it
    // is closed, so they are dropped together with it.
    void CloseMixer() override
    {
        if (m_pMixer)
            snd_mixer_close(m_pMixer);
        m_pMixer = nullptr;
        m_apLines.clear();
        m_pInputList = nullptr;
    }

    bool GetDestination(int& nSources, int& nChannels) override
    {
        if (!m_pMixer)
            return false;
        nSources = static_cast<int>(m_apLines.size());
        nChannels = 2;
        return true;
    }

    bool GetSourceLine(int nIndex, int& nComponentType, CWString& strName) override
    {
        snd_mixer_elem_t* pElem = Line(nIndex);
        if (!pElem)
            return false;
        const char* pszName = snd_mixer_selem_get_name(pElem);
        nComponentType = ComponentTypeOf(pszName);
        strName = CWString::FromUtf8(pszName ? pszName : "");
        return true;
    }

    // Returns false when the line lacks the requested control, since an element may have a volume
    // without a switch or the reverse. A volume is reported as 0..65535, a mute as 0..1.
    bool GetControl(int nLine, EMixerControl eControl, SMixerControlInfo& info) override
    {
        snd_mixer_elem_t* pElem = Line(nLine);
        if (!pElem)
            return false;
        const bool bVolume = eControl == EMixerControl::Volume;
        if (bVolume ? !snd_mixer_selem_has_capture_volume(pElem) : !snd_mixer_selem_has_capture_switch(pElem))
            return false;
        info.nChannels = snd_mixer_selem_is_capture_mono(pElem) ? 1 : 2;
        info.nMinimum = 0;
        info.nMaximum = bVolume ? kMixerUnits : 1;
        return true;
    }

    // The size of anValues on entry decides how many channels are read, so the caller must size it
    // first; an empty vector succeeds without reading anything.
    bool GetValues(int nLine, EMixerControl eControl, std::vector<int>& anValues) override
    {
        snd_mixer_elem_t* pElem = Line(nLine);
        if (!pElem)
            return false;
        long nMinimum = 0, nMaximum = 0;
        if (eControl == EMixerControl::Volume)
            snd_mixer_selem_get_capture_volume_range(pElem, &nMinimum, &nMaximum);
        for (size_t c = 0; c < anValues.size(); ++c) {
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
            if (eControl == EMixerControl::Volume) {
                long nValue = 0;
                if (snd_mixer_selem_get_capture_volume(pElem, channel, &nValue) < 0)
                    return false;
                anValues[c] = ToUnits(nValue, nMinimum, nMaximum);
            } else {
                int nSwitch = 0;
                if (snd_mixer_selem_get_capture_switch(pElem, channel, &nSwitch) < 0)
                    return false;
                // ALSA's switch is 1 while the line records, whereas the value here is a mute:
                // switch 1 gives 0 and switch 0 gives 1. SetValues inverts it the same way.
                anValues[c] = nSwitch ? 0 : 1;
            }
        }
        return true;
    }

    // Writes one channel per value and stops at the first failure; channels already written keep
    // their new setting.
    bool SetValues(int nLine, EMixerControl eControl, const std::vector<int>& anValues) override
    {
        snd_mixer_elem_t* pElem = Line(nLine);
        if (!pElem)
            return false;
        long nMinimum = 0, nMaximum = 0;
        if (eControl == EMixerControl::Volume)
            snd_mixer_selem_get_capture_volume_range(pElem, &nMinimum, &nMaximum);
        for (size_t c = 0; c < anValues.size(); ++c) {
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
            const int nResult = eControl == EMixerControl::Volume
                                    ? snd_mixer_selem_set_capture_volume(pElem, channel,
                                                                         FromUnits(anValues[c], nMinimum, nMaximum))
                                    : snd_mixer_selem_set_capture_switch(pElem, channel, anValues[c] ? 0 : 1);
            if (nResult < 0)
                return false;
        }
        return true;
    }

    bool GetInputList(std::vector<CWString>& astrItems, std::vector<int>& anValues) override
    {
        astrItems.clear();
        anValues.clear();
        if (!m_pInputList)
            return false;
        unsigned nCurrent = 0;
        (void)snd_mixer_selem_get_enum_item(m_pInputList, SND_MIXER_SCHN_FRONT_LEFT, &nCurrent);
        // A negative count is an ALSA error code and is treated as an empty list.
        const int nItems = std::max(snd_mixer_selem_get_enum_items(m_pInputList), 0);
        for (int i = 0; i < nItems; ++i) {
            char szName[128] = {};
            // An item whose name cannot be read is kept with an empty name. Dropping it would
            // shift the later positions, which SetInputList uses as ALSA item numbers.
            if (snd_mixer_selem_get_enum_item_name(m_pInputList, static_cast<unsigned>(i), sizeof(szName), szName) < 0)
                szName[0] = 0;
            astrItems.push_back(CWString::FromUtf8(szName));
            anValues.push_back(static_cast<unsigned>(i) == nCurrent ? 1 : 0);
        }
        return true;
    }

    // Selects the item at the position of the first 1: {0, 0, 1} selects item 2. Without a 1 the
    // choice stays as it is, and that counts as success.
    bool SetInputList(const std::vector<int>& anValues) override
    {
        if (!m_pInputList)
            return false;
        const auto it = std::find(anValues.begin(), anValues.end(), 1);
        if (it == anValues.end())
            return true;
        const auto nItem = static_cast<unsigned>(it - anValues.begin());
        return snd_mixer_selem_set_enum_item(m_pInputList, SND_MIXER_SCHN_FRONT_LEFT, nItem) == 0;
    }

private:
    snd_mixer_elem_t* Line(int nIndex) const
    {
        return nIndex >= 0 && nIndex < static_cast<int>(m_apLines.size()) ? m_apLines[size_t(nIndex)] : nullptr;
    }
    // Scales the element's own range to the mixer units, rounding down: 50 in 0..100 becomes 50 *
    // 65535 / 100 = 32767. An empty range gives 0, which avoids a division by zero.
    static int ToUnits(long nValue, long nMinimum, long nMaximum)
    {
        return nMaximum > nMinimum ? static_cast<int>((nValue - nMinimum) * kMixerUnits / (nMaximum - nMinimum)) : 0;
    }
    // The way back from mixer units. Values outside 0..65535 are clamped first, so 70000 sets the
    // element's maximum. The cast to long comes before the multiplication, whose product can
    // exceed an int when the range is wide.
    static long FromUnits(int nUnits, long nMinimum, long nMaximum)
    {
        return nMinimum + static_cast<long>(std::clamp(nUnits, 0, kMixerUnits)) * (nMaximum - nMinimum) / kMixerUnits;
    }

    std::vector<int> m_anCards;
    std::vector<SCaptureDevice> m_aDevices;
    snd_mixer_t* m_pMixer = nullptr;
    // Borrowed from m_pMixer; an element's position here is the line index that callers pass in.
    std::vector<snd_mixer_elem_t*> m_apLines;
    snd_mixer_elem_t* m_pInputList = nullptr;
};

// The analog volume dialogs' mixer: a source line's volume (found by its component type, the
// CD line for the CD input) on the recording mixer's backend.
class CMixerLineVolumes final : public IRecordingMixer {
public:
    bool SetCDInputVolume(int nDevice, int nValue) override
    {
        CRecordingMixer mixer;
        int nCount = 0, nType = 0;
        CWString strLine;
        // The order matters: the mixer has to be open before its CD line is looked up, and the
        // line's type and name are needed to set the volume.
        return mixer.OpenMixer(nDevice, nCount) && mixer.FindCDLine(nType, strLine) &&
               SetLineVolume(mixer, nType, strLine, nValue);
    }
    // nControlId is compared with component types, so it names a kind of line, and the first
    // source of that type is used. Without one the result is false.
    bool SetSourceVolume(int nDevice, int nControlId, int nValue) override
    {
        CRecordingMixer mixer;
        int nCount = 0;
        if (!mixer.OpenMixer(nDevice, nCount))
            return false;
        for (int i = 0; i < mixer.GetSourceCount(); ++i)
            if (mixer.GetSource(i).componentType == nControlId)
                return SetLineVolume(mixer, nControlId, mixer.GetSource(i).name, nValue);
        return false;
    }

private:
    // LineVolume takes no line argument, so the mixer is stepped with NextSourceLine and the walk
    // stops at the wanted line before the volume is set. Type and name must both match, because
    // several lines can share a type.
    static bool SetLineVolume(CRecordingMixer& mixer, int nType, const CWString& strLine, int nValue)
    {
        int nLineType = 0;
        CWString strName;
        for (bool bFirst = true; mixer.NextSourceLine(bFirst, nLineType, strName); bFirst = false) {
            if (nLineType != nType || strName.CompareNoCase(strLine) != 0)
                continue;
            int nMinimum = 0, nMaximum = 0;
            return mixer.LineVolume(true, nValue, nMinimum, nMaximum);
        }
        return false;
    }
};

// Does not own the backend; InstallRecordingMixer holds it. Backends from CreateAlsaMixerBackend
// are not recorded here.
CAlsaMixerBackend* g_pAlsaBackend = nullptr;

} // namespace

std::unique_ptr<IMixerBackend> CreateAlsaMixerBackend()
{
    return std::make_unique<CAlsaMixerBackend>();
}

CWString AlsaCaptureDevice(int nWaveIn)
{
    // A wave-in number means something only to the backend that issued it, so it is refused when
    // another backend is in use. Otherwise card 1, device 0 gives "plughw:1,0".
    if (!g_pAlsaBackend || GetMixerBackend() != g_pAlsaBackend || nWaveIn < 0 ||
        nWaveIn >= static_cast<int>(g_pAlsaBackend->GetDevices().size()))
        return CWString();
    const SCaptureDevice& device = g_pAlsaBackend->GetDevices()[size_t(nWaveIn)];
    return CWString::FormatNew(u"plughw:%d,%d", device.nCard, device.nDevice);
}

void InstallRecordingMixer()
{
    // Static because raw pointers to both objects are handed out below and must stay valid after
    // this returns. A second call reuses the backend, so the cards are not searched again.
    static std::unique_ptr<CAlsaMixerBackend> s_spBackend;
    static CMixerLineVolumes s_lineVolumes;
    if (!s_spBackend)
        s_spBackend = std::make_unique<CAlsaMixerBackend>();
    g_pAlsaBackend = s_spBackend.get();
    SetMixerBackend(s_spBackend.get());
    SetRecordingMixer(&s_lineVolumes);
}
