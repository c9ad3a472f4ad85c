#pragma once
// A progress window of the library tools that keeps every text it was given and whose user
// presses Cancel once it showed the given number of texts (-1: never).

#include <string>
#include <string_view>
#include <vector>

#include "system/modules/IToolsMessageBox.h"

class CToolTestProgress final : public CBusyDisplay {
public:
    CToolTestProgress(std::vector<std::u16string>& aTexts, int nCancelAt) : m_aTexts(aTexts), m_nCancelAt(nCancelAt) {}
    void SetText(std::u16string_view svText) override { m_aTexts.emplace_back(svText); }
    void SetSubText(std::u16string_view) override {}
    void SetPercent(int) override {}
    bool IsCancelled() const override { return m_nCancelAt >= 0 && int(m_aTexts.size()) >= m_nCancelAt; }
    void Destroy(int) override { m_bOpen = false; }
    std::u16string GetText() const override { return m_aTexts.empty() ? std::u16string() : m_aTexts.back(); }
    std::u16string GetSubText() const override { return {}; }
    int GetPercent() const override { return 0; }
    int GetDelayMs() const override { return 0; }
    bool IsOpen() const override { return m_bOpen; }
    bool HasCancelButton() const override { return true; }
    bool PressCancel() override { return false; }

private:
    std::vector<std::u16string>& m_aTexts;
    int m_nCancelAt;
    bool m_bOpen = true;
};
