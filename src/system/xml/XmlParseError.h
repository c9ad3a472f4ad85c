#pragma once
// XMLParseError: thrown by the typed XML readers of higher layers when a value cannot be
// read, and caught by their callers; it names where (context), which element, and the
// offending value. Thread: any.

#include <stdexcept>

#include "core/WString.h"

class XMLParseError : public std::runtime_error {
public:
    XMLParseError(const CWString& strContext, const CWString& strElement, const CWString& strValue)
        : std::runtime_error((strContext + u": <" + strElement + u"> \"" + strValue + u"\"").ToUtf8()),
          m_strContext(strContext),
          m_strElement(strElement),
          m_strValue(strValue)
    {
    }

    const CWString& GetContext() const { return m_strContext; }
    const CWString& GetElement() const { return m_strElement; }
    const CWString& GetValue() const { return m_strValue; }

private:
    CWString m_strContext;
    CWString m_strElement;
    CWString m_strValue;
};
