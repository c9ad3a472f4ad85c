#pragma once
// CMNRequest: one request of the music service's client being built: the method element in the
// service's namespace, parameters added as its children in order, structured parameters
// entered and left. A text parameter is escaped by the document; an empty text is an empty
// element; a nil parameter carries xsi:nil="true".
// Thread: the builder's.

#include "core/WString.h"
#include "store/soap/SoapMessage.h"

class CMNRequest {
public:
    CMNRequest(const CWString& strMethod, const CWString& strNamespace);

    CMNRequest& Add(const CWString& strName, const CWString& strText);
    CMNRequest& AddInt(const CWString& strName, int nValue);
    CMNRequest& AddNil(const CWString& strName);
    // A structured parameter: its children follow until Leave.
    CMNRequest& Enter(const CWString& strName);
    CMNRequest& Leave();

    const CSoapMessage& Message() const { return m_message; }

private:
    CSoapMessage m_message;
};

// In a response positioned on its answer element: enters each named child in turn (the path's
// steps, local names); false, with the position somewhere inside, when one is missing.
bool MNEnterPath(CXmlDocument& document, std::initializer_list<const char16_t*> names);
// The text of the current level's child of that local name, searched from the level's start;
// empty when missing. The level's position is left on it (or where it was).
CWString MNChildText(CXmlDocument& document, const CWString& strLocalName);
// The next element of the current level after the current one with that local name.
bool MNNextChild(CXmlDocument& document, const CWString& strLocalName);
// True when the current level has a child of that local name (searched from its start).
bool MNHasChild(CXmlDocument& document, const CWString& strLocalName);
