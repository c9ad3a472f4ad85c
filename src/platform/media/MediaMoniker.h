#pragma once
// CMediaMoniker: names one filter or device of the media layer, as a moniker names a
// DirectShow filter. A filter is a GStreamer element factory; a device is a factory with the
// value of its "device" property. The property bag holds what enumeration learnt about it
// ("FriendlyName", "Description", "DevicePath").
//
// Display name: "@gst:<factory>" or "@gst:<factory>:device=<device>". Two monikers are equal
// when their display names are. Parsing a display name gives a moniker whose bag holds the
// factory's long name as "FriendlyName"; it fails for text of another form or a factory that
// is not installed (an uninstalled filter).
// Thread: any (immutable once made).

#include <memory>
#include <utility>
#include <vector>

#include "core/WString.h"

class CMediaMoniker {
public:
    using CProperties = std::vector<std::pair<CWString, CWString>>;

    // Without a bag the moniker cannot be bound to storage (ReadProperty always fails).
    enum class EBag { None, Present };

    CMediaMoniker(CWString strFactory, CWString strDevice, CProperties aProperties, EBag eBag = EBag::Present);

    const CWString& GetFactory() const { return m_strFactory; }
    const CWString& GetDevice() const { return m_strDevice; }
    CWString GetDisplayName() const;
    bool IsEqual(const CMediaMoniker& other) const { return GetDisplayName() == other.GetDisplayName(); }

    bool HasPropertyBag() const { return m_eBag == EBag::Present; }
    // False when there is no bag or the bag has no such value.
    bool ReadProperty(const CWString& strName, CWString& strValue) const;

private:
    CWString m_strFactory;
    CWString m_strDevice;
    CProperties m_aProperties;
    EBag m_eBag;
};

using CMediaMonikerPtr = std::shared_ptr<const CMediaMoniker>;

// Null for text that is no moniker display name or names a factory that is not installed.
CMediaMonikerPtr ParseMediaMonikerDisplayName(const CWString& strDisplayName);
