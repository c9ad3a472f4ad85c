#pragma once
// What every call of the Music Giants store shares: the five ".asmx" services on the store's
// host, a request written with only the parameters that were set (after the optional
// "tns:MGSessionHeader" holding "SessionID"), and answers read by local name whatever the
// element order.
// Rulings:
// - A "ResultCode" that is missing or names no code of the operation is a failure, never
//   Success (MGIsSuccess).
// - Requests that carry the session, the password or the client id, and every answer that may
//   carry a session or a licence, go only over https (a loopback address aside, for tests),
//   and no request or answer of them reaches the log.
// Thread: a proxy is immutable after construction and posts on any thread.

#include <initializer_list>
#include <string_view>

#include "core/WString.h"
#include "store/soap/SoapMessage.h"

// A value with the flag saying whether it was set or read.
template <typename T>
struct MGField {
    T value{};
    bool bPresent = false;

    void Set(T newValue)
    {
        value = std::move(newValue);
        bPresent = true;
    }
};

enum class MGPageSize { Small = 0, Medium = 1, Large = 2 };

inline constexpr int c_nMGUnknownResultCode = -1;

// Success only for a "ResultCode" that was there and named the operation's first code.
inline bool MGIsSuccess(const MGField<int>& code)
{
    return code.bPresent && code.value == 0;
}
// The index of the first code name equal to the text (case-sensitive), else
// c_nMGUnknownResultCode.
int MGResultCodeFromText(const CWString& strText, std::initializer_list<std::u16string_view> codes);

// Where the store lives: from the deployment's configuration, never built in.
struct SMGServiceConfig {
    CWString strServiceRoot;      // scheme and host, "https://ws.store.example"
    CWString strNamespaceURI;     // the services' namespace, ending in "/Webservices/Serrano2"
    CWString strSoftwareClientID; // the GUID the store issued to this program, lower case
};

enum class EMGService { Catalog, Download, Licensing, Account, SecureLogin };

// The endpoint's path on the store's host.
const char16_t* MGServicePath(EMGService eService);

class CMGRequest;

class MGServiceProxy {
public:
    MGServiceProxy(const SMGServiceConfig& config, EMGService eService);
    virtual ~MGServiceProxy() = default;

    const CWString& GetNamespaceURI() const { return m_strNamespaceURI; }
    const CWString& GetUrl() const { return m_strUrl; }
    const SMGServiceConfig& GetConfig() const { return m_config; }

    // 1 with the answer element of the response; 0 when the post failed.
    [[nodiscard]] int Post(const CMGRequest& request, CSoapMessage& response) const;

private:
    SMGServiceConfig m_config;
    CWString m_strNamespaceURI;
    CWString m_strUrl;
};

class MGDownloadService : public MGServiceProxy {
public:
    explicit MGDownloadService(const SMGServiceConfig& config) : MGServiceProxy(config, EMGService::Download) {}
};

// One operation's request: the envelope (with the session header when a session text is
// given), the "tns:" operation element and the parameters that are present, in call order.
class CMGRequest {
public:
    // pstrSession: null for an operation without the session header. bSecret marks a request
    // that carries a password or the client id.
    CMGRequest(const MGServiceProxy& proxy, std::u16string_view svOperation, const CWString* pstrSession,
               bool bSecret = false);

    void Add(std::u16string_view svName, const MGField<CWString>& text);
    void Add(std::u16string_view svName, const MGField<int>& number);
    void Add(std::u16string_view svName, const MGField<bool>& flag);
    void Add(std::u16string_view svName, const MGField<MGPageSize>& size);

    const CSoapMessage& GetMessage() const { return m_message; }
    ESoapCredentials GetCredentials() const { return m_eCredentials; }

private:
    void AddText(std::u16string_view svName, const CWString& strValue);

    CSoapMessage m_message;
    ESoapCredentials m_eCredentials;
};

// One element of an answer; every lookup searches all its children by local name.
class CMGElement {
public:
    explicit CMGElement(CXmlElementView view) : m_view(view) {}
    // The answer element of an accepted response (the body's first element).
    static CMGElement Answer(const CSoapMessage& response);

    explicit operator bool() const { return static_cast<bool>(m_view); }
    CMGElement Child(std::string_view svLocalName) const;

    void Read(std::string_view svLocalName, MGField<CWString>& text) const;
    void Read(std::string_view svLocalName, MGField<int>& number) const;
    void Read(std::string_view svLocalName, MGField<bool>& flag) const;
    // A boolean kept as 1 or 0.
    void ReadFlag(std::string_view svLocalName, MGField<int>& number) const;
    void ReadPrice(std::string_view svLocalName, MGField<float>& price) const;
    void ReadCode(std::string_view svLocalName, std::initializer_list<std::u16string_view> codes,
                  MGField<int>& code) const;

    // Each child element of the container in document order (any name).
    template <class Visit>
    void ForEachItem(Visit&& fnVisit) const
    {
        if (m_view)
            m_view.ForEachChild([&](CXmlElementView child) { fnVisit(CMGElement(child)); });
    }
    std::string_view GetLocalName() const;
    CWString GetData() const { return m_view.GetData(); }

private:
    CXmlElementView m_view;
};
