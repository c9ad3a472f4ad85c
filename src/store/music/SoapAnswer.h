#pragma once
// SSoapAnswer: a SOAP response read again as a tree: its body's first element (the answer, or
// a fault), and the texts of elements below it by local name, compared without regard to case.
// Thread: the reader's.

#include "core/WString.h"
#include "system/xml/XmlDocument.h"

class CSoapMessage;

// The element's name without its prefix.
CWString SoapAnswerLocalName(const CXmlElementView& element);
// The first element below (any depth) of that local name; none when missing.
CXmlElementView SoapAnswerFind(const CXmlElementView& element, const char16_t* pszName);
// Its text; empty when missing.
CWString SoapAnswerText(const CXmlElementView& element, const char16_t* pszName);

struct SSoapAnswer {
    explicit SSoapAnswer(const CSoapMessage& response);
    CXmlDocument document;
    CXmlElementView answer;
};
