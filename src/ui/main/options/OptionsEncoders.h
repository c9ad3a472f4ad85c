#pragma once
// The encoders of one settings section ("Ripping", "Library Server", ...) as the Options pages
// see them. The encoder area installs the maker at start-up; without it a page shows no
// encoder rows.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/window/Window.h"

// Posted (WM_HVCOMMAND, parameter 0) to the window handed to Configure once the encoder's own
// configuration changed: the page reloads its encoder rows.
inline constexpr int HVC_ENCODER_CONFIGURED = 34076;

class IOptionsEncoderSection {
public:
    virtual ~IOptionsEncoderSection() = default;

    // The registered encoders in list order.
    virtual std::vector<CWString> GetEncoderNames() const = 0;
    // -1 when none is current.
    virtual int GetCurrentIndex() const = 0;
    // An index out of range changes nothing.
    virtual void SetCurrentIndex(int nIndex) = 0;
    // 0 "Don't convert audio", 1 "Always convert audio", 2 "Convert audio if necessary".
    virtual int GetConvertMode() const = 0;
    virtual void SetConvertMode(int nMode) = 0;
    virtual CWString GetCurrentExtension() const = 0;
    // The current encoder's "Settings" text.
    virtual CWString GetCurrentSettings() const = 0;
    // The current encoder's own configuration; false when it has none. Once configured,
    // hParent is told (HVC_ENCODER_CONFIGURED).
    virtual bool Configure(HWND hParent) = 0;
    // Writes the section's choices to the settings store.
    virtual void Save() = 0;

    // ---- What the Encoding page edits as well
    // The first encoder of that name becomes current; none: no change.
    virtual void SelectEncoder(const CWString& /*strName*/) {}
    // Whether the current encoder loads and works; false without one.
    virtual bool IsCurrentReady() { return false; }
    // 0 no configuration of its own, 1 one, 2 one opened as soon as it is chosen.
    virtual int GetConfigurableLevel() { return 0; }
    virtual bool GetNormalize() const { return false; }
    virtual int GetNormalizeLevel() const { return 95; }
    virtual void SetNormalize(bool /*bOn*/, int /*nLevel*/) {}
    virtual bool GetDeleteWaveFiles() const { return true; }
    virtual void SetDeleteWaveFiles(bool /*bOn*/) {}
    // The stored flag, and what it means with the current encoder (0 when the encoder takes no
    // buffer input).
    virtual bool GetSimultaneous() const { return true; }
    virtual bool GetEffectiveSimultaneous() const { return true; }
    virtual void SetSimultaneous(bool /*bOn*/) {}
};

using OptionsEncoderSectionMaker = std::function<std::unique_ptr<IOptionsEncoderSection>(const CWString& strSection)>;
// An empty maker removes it.
void SetOptionsEncoderSectionMaker(OptionsEncoderSectionMaker fnMaker);
// Null without a maker.
std::unique_ptr<IOptionsEncoderSection> MakeOptionsEncoderSection(const CWString& strSection);
