#pragma once
// The music service's DRM helper: says whether this computer is individualised, individualises
// it, reports the machine and system texts that logins send and stores licences. The platform
// DRM it stands for has no Linux counterpart, so the product's provider makes no helper: logins
// then send empty machine texts and protected licences cannot be stored. Tests install a
// provider of their own.
// Calls return 0 (S_OK) or a failure code; a helper may also throw, which the client catches.
// Thread: a helper is used on the thread that made it.

#include <functional>
#include <memory>

#include "core/WString.h"

class IMNDrmHelper {
public:
    virtual ~IMNDrmHelper() = default;
    virtual int GetOsName(CWString& strText) = 0;
    virtual int GetOsVersion(CWString& strText) = 0;
    virtual int GetOsServicePack(CWString& strText) = 0;
    virtual int GetSystemInfo(CWString& strText) = 0;
    virtual int StoreLicense(const CWString& strLicense) = 0;
    virtual int IsIndividualized(bool& bIndividualized) = 0;
    virtual int Individualize(int nFlags) = 0;
    virtual int GetMachineId(CWString& strText) = 0;
};

// Makes a helper for a class id and an interface id (GUIDs in braces); null when none exists.
using FMNDrmHelperProvider =
    std::function<std::unique_ptr<IMNDrmHelper>(const CWString& strClassId, const CWString& strInterfaceId)>;

// The provider every client uses; an empty one restores the product's, which makes none.
void SetMNDrmHelperProvider(FMNDrmHelperProvider fnProvider);
std::unique_ptr<IMNDrmHelper> CreateMNDrmHelper(const CWString& strClassId, const CWString& strInterfaceId);

// "{" and "}" added where missing; empty stays empty.
CWString MNGuidTextWithBraces(const CWString& strGuid);
