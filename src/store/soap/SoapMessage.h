#pragma once
// CSoapMessage: one SOAP 1.1 request built as an XML document with the fixed envelope, or one
// response as received. CSoapCall: a request with its endpoint, ready to post. Post answers
// from the cache or over HTTP and accepts only an envelope whose body starts with the
// method's "Response" element; every failure (cancelled, transport, not XML, a fault) is 0.
// Rulings:
// - The request body is the declaration "<?xml version="1.0" encoding="UTF-8" ?>" followed by
//   the document, byte for byte what is posted and what the cache key covers.
// - Only accepted answers are written to the cache, through a temporary file and a rename, so
//   a fault never sticks and two calls writing one key never leave a torn file. A cached file
//   that is not the expected answer (damaged, or kept by an older version) is deleted and the
//   request posted.
// - A call marked as carrying credentials goes only to an https address (a loopback address
//   aside, for tests); elsewhere Post refuses it before anything is sent.
// Thread: messages and calls belong to the thread that builds them; Post runs on any thread.

#include <atomic>
#include <string>
#include <string_view>

#include "core/WString.h"
#include "system/xml/XmlDocument.h"

class CSoapCache;
class CSoapCall;

enum class ESoapEnvelopeStart {
    Body,   // the method element goes straight into "s:Body"
    Header, // the first element goes into "s:Header"; BeginBody follows
};

enum class ESoapCredentials {
    None,
    Carried, // the request or its answer holds a password, token or session: https only, and a
             // failed answer is logged by its size alone
};

// What became of a posted request: no answer (not sent, cancelled, no connection, a time-out,
// an HTTP failure other than a fault's status 500, an answer that is no SOAP envelope), a
// refusal (status 500, or an envelope with a fault or any other answer than the one
// expected), or the expected answer.
enum class ESoapOutcome { NoAnswer, Refused, Answered };

class CSoapMessage {
public:
    static constexpr int c_nDefaultTimeoutMs = 60000;

    explicit CSoapMessage(const CWString& strRawText = CWString());

    // Makes the message a new request: the envelope, "s:Body" (or "s:Header") and the method
    // (or header) element, which is current so that parameters are added as its children
    // (eXmlAddChild). A non-empty attribute name is set on it with the namespace URI.
    void BeginEnvelope(const CWString& strMethod, const CWString& strNamespaceAttribute,
                       const CWString& strNamespaceURI, ESoapEnvelopeStart eStart);
    // After a header-started request: leaves the header, adds "s:Body" and the method element,
    // which from then on names the action and the answer expected.
    void BeginBody(const CWString& strMethod, const CWString& strNamespaceAttribute);

    CWString GetMethodLocalName() const;
    const CWString& GetNamespaceURI() const { return m_strNamespaceURI; }
    const CWString& GetMethodName() const { return m_strMethodName; }
    // The response as received (or read from the cache); the text given to a request.
    CWString GetRawText() const;
    // The outcome of the last Post into this response.
    ESoapOutcome GetOutcome() const { return m_eOutcome; }
    // The request body as posted.
    CWString GetRequestText() const;
    CXmlDocument& Document() { return m_document; }
    const CXmlDocument& Document() const { return m_document; }

    // "SOAPAction: " + namespace URI ("/" added when it does not end in one) + local method name.
    static CWString MakeSoapActionHeader(const CSoapCall& call);
    // On an envelope (any prefix) with a body: positioned on the body's first element, 1.
    bool CheckResponse();
    // 1 with the response positioned on the method's answer element; 0 on any failure. A null
    // or zero cancel word, a null cache; a negative time-out means c_nDefaultTimeoutMs.
    [[nodiscard]] static int Post(const CSoapCall& call, CSoapMessage& response, const std::atomic<int>* pCancel,
                                  int nTimeoutMs, CSoapCache* pCache);

private:
    // Keeps and parses the answer's UTF-8 bytes as the response; 1 when it is the answer the
    // call expects.
    int AcceptResponse(const CSoapCall& call, std::string&& strAnswer);

    CXmlDocument m_document;
    ESoapOutcome m_eOutcome = ESoapOutcome::NoAnswer;
    CWString m_strRawText;
    // A response's bytes, turned into text only when asked for.
    std::string m_strRawUtf8;
    CWString m_strMethodName;
    CWString m_strNamespaceURI;
};

class CSoapCall {
public:
    CSoapCall(const CSoapMessage& message, const CWString& strUrl,
              ESoapCredentials eCredentials = ESoapCredentials::None);

    const CWString& GetUrl() const { return m_strUrl; }
    const CSoapMessage& GetMessage() const { return m_message; }
    // The request body, made once.
    const CWString& GetRequestText() const { return m_strRequestText; }
    ESoapCredentials GetCredentials() const { return m_eCredentials; }

private:
    CWString m_strUrl;
    CSoapMessage m_message;
    CWString m_strRequestText;
    ESoapCredentials m_eCredentials;
};

// True for an https address, or an http one whose host is this machine's loopback.
bool IsCredentialSafeUrl(const CWString& strUrl);

// Splits "prefix:local": 1 with both parts when the name holds a ":", else 0 with an empty
// prefix and the whole name.
int SoapStripPrefix(const CWString& strName, CWString& strPrefix, CWString& strLocalName);
// The current element's name without its prefix.
void SoapGetLocalName(const CXmlDocument& document, CWString& strLocalName);
// The same of a name as the document holds it (UTF-8), without a copy.
std::string_view SoapLocalNameUtf8(std::string_view svName);
// The element's first child element whose local name is the name exactly; empty when none.
CXmlElementView SoapChildByLocalName(const CXmlElementView& element, std::string_view svLocalName);
// With an empty name, the next element of the current level. Otherwise the first element of
// the level whose local name is the name exactly: 1, or 0 with the position kept.
int SoapFindChildByLocalName(CXmlDocument& document, const CWString& strLocalName);
