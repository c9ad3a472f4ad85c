#pragma once
// What the Music Giants operations return. A new result has every member absent; a result
// object is made only for an answer that arrived.

#include <memory>
#include <vector>

#include "store/giants/MGData.h"

// A result code, or a boolean as 0 or 1.
struct MGSimpleResult {
    MGField<int> value;
};

// One record (empty until the answer holds it) and the code.
template <typename T>
struct MGObjectResult {
    MGField<T> object;
    MGField<int> resultCode;
};

// Records and one number: the page count or the result code, as the operation says.
template <typename T>
struct MGListResult {
    MGArray<T> items;
    MGField<int> number;
};

template <typename T>
struct MGPagedListResult {
    MGArray<T> items;
    MGField<int> pageCount;
    MGField<int> resultCode;
};

struct MGPendingLicensesResult {
    std::vector<CWString> licenses;
    MGField<int> numberRemaining;
    MGField<int> resultCode;
};

// Readers of the answer element of an accepted response.
template <typename T>
std::unique_ptr<MGObjectResult<T>> MGReadObjectResult(const CSoapMessage& response, std::string_view svResultName,
                                                      std::initializer_list<std::u16string_view> codes)
{
    auto spResult = std::make_unique<MGObjectResult<T>>();
    const CMGElement answer = CMGElement::Answer(response);
    MGReadObject(answer, svResultName, spResult->object, 0);
    answer.ReadCode("ResultCode", codes, spResult->resultCode);
    return spResult;
}

// The number is the result code.
template <typename T>
std::unique_ptr<MGListResult<T>> MGReadListResult(const CSoapMessage& response, std::string_view svResultName,
                                                  std::initializer_list<std::u16string_view> codes)
{
    auto spResult = std::make_unique<MGListResult<T>>();
    const CMGElement answer = CMGElement::Answer(response);
    MGReadArray(answer, svResultName, spResult->items, 0);
    answer.ReadCode("ResultCode", codes, spResult->number);
    return spResult;
}

template <typename T>
std::unique_ptr<MGPagedListResult<T>> MGReadPagedListResult(const CSoapMessage& response, std::string_view svResultName,
                                                            std::initializer_list<std::u16string_view> codes)
{
    auto spResult = std::make_unique<MGPagedListResult<T>>();
    const CMGElement answer = CMGElement::Answer(response);
    MGReadArray(answer, svResultName, spResult->items, 0);
    answer.Read("PageCount", spResult->pageCount);
    answer.ReadCode("ResultCode", codes, spResult->resultCode);
    return spResult;
}
