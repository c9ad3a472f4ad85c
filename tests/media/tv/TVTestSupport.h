/*
 * Runs television tests against a really loaded library while time and tuner are under the test's
 * control. CTVLibraryTest switches the process to Berlin time before it loads the library and puts
 * the old zone back after releasing it. SetLocalNow() and Local() take the same calendar parts,
 * one to set the clock and the other to make a value to compare with. The zone and g_pLastControl
 * belong to the whole process, so tests using them cannot run side by side in it.
 */
#pragma once
// A current library in the test's home, a fixed time zone and a settable local "now" for the
// television's tests, and a TV control that does what the test says (SetTVControlFactory with
// MakeScriptedControl; the last one made is g_pLastControl).

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "core/DateTime.h"
#include "library/root/HVDBCore.h"
#include "media/tv/TVControl.h"
#include "support/HalvoraTest.h"

// Keeps watching and recording as two independent flags: StopRecording() leaves the picture on,
// while TurnOffTV() clears both.
class CScriptedControl final : public ITVControl {
public:
    void SetEventSink(ITVControlEvents* pSink) override { m_pSink = pSink; }
    int SetOwnerWindow(intptr_t) override { return 1; }
    void StopRecording() override { m_bRecording = false; }
    void StartRecording(const CWString& strChannel, int64_t, const CWString& strTag) override
    {
        m_bRecording = true;
        m_strChannel = strChannel;
        m_strTag = strTag;
    }
    CWString GetProperty(const CWString& strName) override
    {
        // The state text is derived from both flags on each call, so it cannot drift from them:
        // recording without watching gives "Recording", neither gives "Idle".
        if (strName == u"TVState")
            return m_bRecording ? (m_bWatching ? u"WatchingAndRecording" : u"Recording")
                                : (m_bWatching ? u"Watching" : u"Idle");
        if (strName == u"LastPlayedChannel")
            return m_strLastPlayed;
        // The input type is DVB-T whatever device the control was made for; names not handled here
        // give an empty string.
        return strName == u"TunerInputTypeNoAux" ? CWString(u"DVB-T") : CWString();
    }
    void SetProperty(const CWString&, const CWString&) override {}
    void TurnOffTV() override { m_bRecording = m_bWatching = false; }
    bool Watch(const CWString& strChannel) override
    {
        m_strLastPlayed = strChannel;
        // An assignment, not a comparison: it sets the flag and reports success.
        return m_bWatching = true;
    }
    CWString GetRecordingFile() const override { return CWString(); }

    // Needs SetEventSink() to have been called with a live sink. The second argument is the same
    // for each type.
    void Callback(int nType) { m_pSink->OnGenericCallback(nType, u"7"); }

    ITVControlEvents* m_pSink = nullptr;
    bool m_bRecording = false;
    bool m_bWatching = false;
    CWString m_strChannel;
    CWString m_strTag;
    CWString m_strLastPlayed;
};

// Does not own the control: it dangles once the owner of the returned pointer destroys it, and the
// next control made replaces it.
inline CScriptedControl* g_pLastControl = nullptr;

inline std::unique_ptr<ITVControl> MakeScriptedControl(const STunerDevice&)
{
    auto spControl = std::make_unique<CScriptedControl>();
    g_pLastControl = spControl.get();
    return spControl;
}

class CTVLibraryTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        const char* pszZone = std::getenv("TZ");
        m_bHadZone = pszZone != nullptr;
        // Copied because setenv() may invalidate the pointer from getenv(). The separate flag
        // tells an unset TZ from an empty one, so that TearDown() can restore either.
        m_strOldZone = pszZone ? pszZone : "";
        SetZone("Europe/Berlin");
        m_spCore = std::make_unique<CHVDBCore>();
        std::filesystem::create_directories(LibraryPath());
        ASSERT_EQ(m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(LibraryPath().string() + "/"), false, -1),
                  eLibraryLoaded);
    }
    void TearDown() override
    {
        // The library goes first, while its zone and the base fixture's set-up are still in place.
        m_spCore.reset();
        if (m_bHadZone)
            setenv("TZ", m_strOldZone.c_str(), 1);
        else
            unsetenv("TZ");
        // Makes the C library read the restored TZ; changing the variable alone need not affect
        // later conversions.
        tzset();
        CHalvoraTest::TearDown();
    }
    static void SetZone(const char* pszZone)
    {
        setenv("TZ", pszZone, 1);
        tzset();
    }
    std::filesystem::path LibraryPath() const { return HomePath() / "Library"; }

    // The clock's now at a local time of the zone.
    void SetLocalNow(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0)
    {
        struct tm local {};
        local.tm_year = nYear - 1900;
        local.tm_mon = nMonth - 1;
        local.tm_mday = nDay;
        local.tm_hour = nHour;
        local.tm_min = nMinute;
        local.tm_sec = nSecond;
        // Lets mktime() decide about summer time: noon in Berlin becomes 11:00 UTC in March's
        // first days and 10:00 UTC in July.
        local.tm_isdst = -1;
        Clock().SetUnixTimeMicroseconds(static_cast<int64_t>(mktime(&local)) * 1000000);
    }
    static CDateTime Local(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0)
    {
        // The result of SetParts() is dropped, so callers must pass a valid date.
        CDateTime date;
        (void)date.SetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond);
        return date;
    }

private:
    std::unique_ptr<CHVDBCore> m_spCore;
    bool m_bHadZone = false;
    std::string m_strOldZone;
};
