#pragma once
// Date tests run under a fixed zone and locale and a manual clock; nothing depends on the
// machine's zone, locale or date.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/DateTime.h"
#include "support/HalvoraTest.h"

// Sets TZ and the locale variables, restoring them (and tzset) when it goes.
class CTimeEnvironment {
public:
    CTimeEnvironment(const char* pszZone, const char* pszLocale)
    {
        for (int i = 0; i < kCount; ++i) {
            if (const char* psz = std::getenv(kNames[i]))
                m_astrOld[i] = psz;
        }
        SetZone(pszZone);
        SetLocale(pszLocale);
    }
    ~CTimeEnvironment()
    {
        for (int i = 0; i < kCount; ++i) {
            if (m_astrOld[i])
                setenv(kNames[i], m_astrOld[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
        tzset();
    }
    CTimeEnvironment(const CTimeEnvironment&) = delete;
    CTimeEnvironment& operator=(const CTimeEnvironment&) = delete;

    void SetZone(const char* pszZone)
    {
        setenv("TZ", pszZone, 1);
        tzset();
    }
    void SetLocale(const char* pszLocale)
    {
        setenv("LANG", pszLocale, 1);
        setenv("LC_ALL", pszLocale, 1);
        unsetenv("LC_TIME");
    }

private:
    static constexpr int kCount = 4;
    static constexpr const char* kNames[kCount] = {"TZ", "LANG", "LC_ALL", "LC_TIME"};
    std::optional<std::string> m_astrOld[kCount];
};

inline CDateTime MakeDate(int nYear, int nMonth, int nDay, int nHour = 0, int nMinute = 0, int nSecond = 0)
{
    CDateTime date;
    EXPECT_TRUE(date.SetParts(nYear, nMonth, nDay, nHour, nMinute, nSecond))
        << nYear << "-" << nMonth << "-" << nDay << " " << nHour << ":" << nMinute << ":" << nSecond;
    return date;
}

// UTC, en_US.UTF-8 and the clock at 2024-03-05 12:00:00 UTC (a Tuesday, winter time in Berlin).
class CDateTimeTestBase : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_env.emplace("UTC", "en_US.UTF-8");
        SetClockUtc(2024, 3, 5, 12, 0, 0);
    }
    void TearDown() override
    {
        m_env.reset();
        CHalvoraTest::TearDown();
    }

    void SetClockUtc(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
    {
        const double dDays = MakeDate(nYear, nMonth, nDay, nHour, nMinute, nSecond).GetValue() -
                             CDateTime::kUnixEpochDays;
        Clock().SetUnixTimeMicroseconds(std::llround(dDays * 86400.0) * 1000000);
    }
    CTimeEnvironment& Env() { return *m_env; }

private:
    std::optional<CTimeEnvironment> m_env;
};
