/*
 * Parses a one-line statement into a chain of member steps and runs that chain against an
 * automation object. CStatementParser moves one position through the text and fills
 * SAutomationStatement; RunAutomationStatement then invokes the steps in order, each on the object
 * the step before returned. The two remaining functions turn a failure code and a result value
 * into text for printing. A statement has to parse successfully before it is run, as a failed
 * parse can leave some steps behind.
 */
#include "automation/client/AutomationCommandLine.h"

#include <cctype>
#include <cstdlib>

#include "automation/client/AutomationClient.h"

namespace {

// Recursive descent over the text, without backtracking: m_nPos only moves forward. The text is
// held by reference and must outlive the parser.
class CStatementParser {
public:
    explicit CStatementParser(const std::string& strText) : m_strText(strText) {}

    bool Parse(SAutomationStatement& statement, std::string& strError)
    {
        do {
            SAutomationStep step;
            if (!Name(step.strMember))
                return Fail(strError, "a member name");
            if (Peek() == '(') {
                ++m_nPos;
                step.bCall = true;
                if (!Arguments(step.aArgs, strError))
                    return false;
            }
            statement.aSteps.push_back(std::move(step));
        } while (Take('.'));
        if (Take('=')) {
            statement.bPut = true;
            if (!Literal(statement.value))
                return Fail(strError, "a value after '='");
        }
        // Anything left over is an error, so the end is checked after the optional value.
        SkipBlanks();
        if (m_nPos != m_strText.size())
            return Fail(strError, "the end of the statement");
        return true;
    }

private:
    // Gives the next character that is not blank without consuming it, or a zero character at the
    // end. Since it skips blanks, they are allowed around dots, brackets, commas and the equals
    // sign.
    char Peek()
    {
        SkipBlanks();
        return m_nPos < m_strText.size() ? m_strText[m_nPos] : '\0';
    }
    bool Take(char ch)
    {
        if (Peek() != ch)
            return false;
        ++m_nPos;
        return true;
    }
    void SkipBlanks()
    {
        while (m_nPos < m_strText.size() && std::isspace(static_cast<unsigned char>(m_strText[m_nPos])))
            ++m_nPos;
    }
    // Columns count from 1 and name the place where parsing stopped: for A(1 the position is 3
    // after the literal, and the message is "expected ')' at column 4".
    bool Fail(std::string& strError, const char* pszExpected) const
    {
        strError = std::string("expected ") + pszExpected + " at column " + std::to_string(m_nPos + 1);
        return false;
    }
    bool Name(CWString& strName)
    {
        SkipBlanks();
        const size_t nStart = m_nPos;
        while (m_nPos < m_strText.size() &&
               (std::isalnum(static_cast<unsigned char>(m_strText[m_nPos])) || m_strText[m_nPos] == '_'))
            ++m_nPos;
        strName = CWString::FromUtf8(m_strText.substr(nStart, m_nPos - nStart));
        return m_nPos > nStart;
    }
    // The opening bracket is already consumed. An empty list is accepted at once; after a comma
    // another literal must follow.
    bool Arguments(std::vector<CVariant>& aArgs, std::string& strError)
    {
        if (Take(')'))
            return true;
        do {
            CVariant value;
            if (!Literal(value))
                return Fail(strError, "an argument");
            aArgs.push_back(value);
        } while (Take(','));
        return Take(')') || Fail(strError, "')'");
    }
    // Tries quoted text first, then the fixed words, then a whole number, then a floating one. A
    // word ends at a comma, a closing bracket or a blank, and a number counts only when it uses up
    // the whole word.
    bool Literal(CVariant& value)
    {
        const char ch = Peek();
        if (ch == '"')
            return Text(value);
        const size_t nStart = m_nPos;
        while (m_nPos < m_strText.size() && m_strText[m_nPos] != ',' && m_strText[m_nPos] != ')' &&
               !std::isspace(static_cast<unsigned char>(m_strText[m_nPos])))
            ++m_nPos;
        const std::string strWord = m_strText.substr(nStart, m_nPos - nStart);
        if (strWord == "true" || strWord == "false") {
            value = CVariant(MakeVariantBool(strWord == "true"));
            return true;
        }
        if (strWord == "null") {
            value.vt = VT_NULL;
            return true;
        }
        char* pszEnd = nullptr;
        const long long nValue = std::strtoll(strWord.c_str(), &pszEnd, 10);
        if (!strWord.empty() && pszEnd && *pszEnd == '\0') {
            // Whole numbers that fit 32 bits stay integers, larger ones become doubles: 50 gives
            // an I4, 3000000000 an R8. For 2.5 strtoll stops at the point, so it falls through to
            // strtod.
            value = CVariant(nValue >= INT32_MIN && nValue <= INT32_MAX ? MakeVariantI4(static_cast<LONG>(nValue))
                                                                        : MakeVariantR8(static_cast<double>(nValue)));
            return true;
        }
        const double dValue = std::strtod(strWord.c_str(), &pszEnd);
        if (!strWord.empty() && pszEnd && *pszEnd == '\0') {
            value = CVariant(MakeVariantR8(dValue));
            return true;
        }
        return false;
    }
    bool Text(CVariant& value)
    {
        ++m_nPos; // the opening quote
        std::string strText;
        while (m_nPos < m_strText.size() && m_strText[m_nPos] != '"') {
            // A backslash is dropped and the character after it taken as it is, so an escaped
            // quote does not end the text. No other escapes are translated: a backslash and n give
            // a plain n.
            if (m_strText[m_nPos] == '\\' && m_nPos + 1 < m_strText.size())
                ++m_nPos;
            strText += m_strText[m_nPos++];
        }
        // The text ran out before the closing quote.
        if (m_nPos >= m_strText.size())
            return false;
        ++m_nPos;
        value = CVariant(MakeVariantBstr(CWString::FromUtf8(strText)));
        return true;
    }

    const std::string& m_strText;
    size_t m_nPos = 0;
};

} // namespace

bool ParseAutomationStatement(const std::string& strText, SAutomationStatement& statement, std::string& strError)
{
    statement = SAutomationStatement();
    return CStatementParser(strText).Parse(statement, strError);
}

// For GetZNMixer().Volume=50 the first step is invoked and must return an object, and the second
// puts 50 on it. After a put the result is an empty value. A statement without steps succeeds and
// leaves the result as it was.
HRESULT RunAutomationStatement(IDispatch* pRoot, const SAutomationStatement& statement, CVariant& result,
                               CWString* pFailedMember)
{
    CComPtr<IDispatch> spObject = CComPtr<IDispatch>::Share(pRoot);
    for (size_t i = 0; i < statement.aSteps.size(); ++i) {
        const SAutomationStep& step = statement.aSteps[i];
        const bool bLast = i + 1 == statement.aSteps.size();
        // The member reported is the one that could not be called, not the one before it that
        // returned no object.
        if (!spObject) {
            if (pFailedMember)
                *pFailedMember = step.strMember;
            return E_POINTER;
        }
        CVariant value;
        HRESULT hr;
        if (bLast && statement.bPut)
            hr = InvokeByName(spObject.Get(), step.strMember, DISPATCH_PROPERTYPUT, {statement.value}, nullptr);
        else
            hr = InvokeByName(spObject.Get(), step.strMember, DISPATCH_METHOD | DISPATCH_PROPERTYGET, step.aArgs,
                              &value);
        if (FAILED(hr)) {
            if (pFailedMember)
                *pFailedMember = step.strMember;
            return hr;
        }
        if (bLast) {
            result = value;
            return S_OK;
        }
        // The value ends with this pass of the loop, so the object is carried over in spObject. A
        // result of another type gives null, which the next pass reports as E_POINTER.
        spObject = value.vt == VT_DISPATCH ? CComPtr<IDispatch>::Share(value.pdispVal) : nullptr;
    }
    return S_OK;
}

std::string DescribeAutomationError(HRESULT hr)
{
    static const struct {
        HRESULT hr;
        const char* pszText;
    } kTexts[] = {
        {DISP_E_UNKNOWNNAME, "the object has no member of that name"},
        {DISP_E_MEMBERNOTFOUND, "the member cannot be used that way (a method called as a property, or put)"},
        {DISP_E_BADPARAMCOUNT, "the member takes another number of arguments"},
        {DISP_E_TYPEMISMATCH, "an argument is of the wrong type"},
        {DISP_E_PARAMNOTOPTIONAL, "an argument that is needed is missing"},
        {DISP_E_OVERFLOW, "a number is out of range"},
        {DISP_E_BADINDEX, "there is no item at that index"},
        {DISP_E_EXCEPTION, "the program refused the call"},
        {E_POINTER, "the member before it gave no object"},
        {E_INVALIDARG, "an argument is not one the member takes"},
        {E_NOTIMPL, "the member is not available in this program"},
        {E_ACCESSDENIED, "the call is not allowed"},
        {RPC_E_DISCONNECTED, "the program went away during the call"},
    };
    // Codes are compared exactly, success codes included, so whatever is not in the table gets the
    // general text.
    for (const auto& text : kTexts)
        if (text.hr == hr)
            return text.pszText;
    return "the call failed";
}

// Empty, null, object and boolean values get fixed texts before any conversion; the rest go
// through VariantChangeType, and what it cannot turn into a string prints as (value).
std::string FormatAutomationValue(const VARIANT& var)
{
    switch (var.vt) {
    case VT_EMPTY:
        return "";
    case VT_NULL:
        return "(null)";
    case VT_DISPATCH:
        return var.pdispVal ? "(object)" : "(no object)";
    case VT_BOOL:
        return var.boolVal ? "true" : "false";
    default:
        break;
    }
    CVariant text;
    if (FAILED(VariantChangeType(&text, &var, 0, VT_BSTR)))
        return "(value)";
    return StringFromBstr(text.bstrVal).ToUtf8();
}
