/*
 * Declares a string helper whose text operations are const, while its changeable state is two
 * atomic integers beside a privately held implementation. SetOptions is the one public method that
 * is not const. A matcher made by CreateMatcher can be handed back to FindWithMatcher along with
 * the needle.
 */
#pragma once
// The string service over ICU collation. Collators are made once and only read afterwards,
// so any thread may compare at the same time.

#include <atomic>
#include <memory>

#include "system/modules/IToolsStrings.h"

class CStringService final : public CStringHelper {
public:
    CStringService();
    // Defined where CImpl is complete, because destroying the unique_ptr needs the full type;
    // defaulting it here would not compile.
    ~CStringService() override;

    int GetOptions(int nIndex) const override;
    void SetOptions(int nIndex, int nOptions) override;
    int Compare(std::u16string_view strA, std::u16string_view strB, int nLength, int nOption) const override;
    int CompareSortKeys(std::u16string_view strA, std::u16string_view strB, int nValueKind, int nDirection,
                        int nOption) const override;
    bool GetSortKey(std::string& strKey, std::u16string_view strText, int nValueKind, int nDirection,
                    int nOption) const override;
    int CompareNames(std::u16string_view strA, std::u16string_view strB, int nLength, int nOption) const override;
    int Find(std::u16string_view strText, std::u16string_view strNeedle, int nStart, int nMode) const override;
    // The caller owns the result; FindWithMatcher takes it as a plain pointer, so it must outlive
    // that call.
    std::unique_ptr<CStringMatcher> CreateMatcher(std::u16string_view svNeedle, int nOptions) const override;
    int FindWithMatcher(std::u16string_view svText, std::u16string_view svNeedle, const CStringMatcher* pMatcher,
                        int nOptions) const override;
    bool IsNumber(std::u16string_view strText) const override;
    bool IsWholeNumber(std::u16string_view strText) const override;
    bool MatchLetterRange(std::u16string_view strText, std::u16string_view strRange, int nOption) const override;
    void FormatRange(std::u16string& strOut, std::u16string_view strValue, int nSize, int nMode) const override;
    int GetSortStamp(int nIndex) const override;

private:
    struct CImpl;
    int EffectiveOptions(int nOption) const;
    int CompareText(std::u16string_view a, std::u16string_view b, int nOption) const;
    bool AppendTextKey(std::string& strKey, std::u16string_view sv, int nOption) const;
    // Const methods still reach a mutable CImpl through this pointer, so the compiler does not
    // enforce the read-only rule that concurrent comparing relies on.
    std::unique_ptr<CImpl> m_spImpl;
    // Atomic because SetOptions may run while other threads compare; two loads within one
    // operation could see different options.
    std::atomic<int> m_nOptions{0};
    std::atomic<int> m_nSortStamp{1};
};

// The length of a leading "The ", "A " or "An " (no case) that more text follows; else 0.
int LeadingArticleLength(std::u16string_view sv);
