#pragma once
// CWebMediaHandler: Open URL's web-media handler: a typed address goes through the audio site
// to the stream choices (play, add, record), which show under the given title.
// Thread: the UI thread.

#include "core/WString.h"

class CWebMediaPluginList;
class IWebMediaEnds;

class CWebMediaHandler {
public:
    // Neither is owned; both outlive the handler.
    CWebMediaHandler(const CWebMediaPluginList& sites, IWebMediaEnds& ends) : m_sites(sites), m_ends(ends) {}

    // bForce: offer the choices even for an address that does not look like a stream. True
    // when the address was taken (the choices ran, cancelled or not).
    bool Open(const CWString& strAddress, const CWString& strTitle, bool bForce);

private:
    const CWebMediaPluginList& m_sites;
    IWebMediaEnds& m_ends;
};
