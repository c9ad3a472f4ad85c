#pragma once
// The Music Giants session operations: LoginApplication and LoginUser on the secure login
// service (the client id and version "1" with them), Logout and the purchase of the cart on
// the account service. The session id is the "LoginUserResult" text of a successful
// LoginUser; the caller keeps it.
// Each returns null when the post failed.

#include <memory>

#include "store/giants/MGResults.h"
#include "store/giants/MGSoap.h"

struct MGLoginApplicationRequest {
    MGField<CWString> softwareClientID;
    MGField<CWString> softwareVersion;
};

struct MGLoginUserRequest {
    MGField<CWString> userName;
    MGField<CWString> password;
    MGField<CWString> softwareClientID;
    MGField<CWString> softwareVersion;
};

struct MGLoginResult {
    MGField<CWString> result;
    MGField<int> resultCode;
};

struct MGPurchaseShoppingCartRequest {
    MGField<CWString> drmMachineData;
    MGField<CWString> machineID;
    MGField<bool> generateLicenses;
};

inline constexpr char16_t c_szMGSoftwareVersion[] = u"1";

// The requests with this program's identification from the configuration.
MGLoginApplicationRequest MGMakeLoginApplicationRequest(const SMGServiceConfig& config);
MGLoginUserRequest MGMakeLoginUserRequest(const SMGServiceConfig& config, const CWString& strUserName,
                                          const CWString& strPassword);

class MGSecureLoginService : public MGServiceProxy {
public:
    static constexpr std::initializer_list<std::u16string_view> c_loginApplicationCodes = {u"Success",
                                                                                           u"InvalidSoftwareClientID"};
    static constexpr std::initializer_list<std::u16string_view> c_loginUserCodes = {
        u"Success", u"UsernameOrPasswordInvalid", u"DisabledUserAccount", u"InvalidSoftwareClientID"};

    explicit MGSecureLoginService(const SMGServiceConfig& config) : MGServiceProxy(config, EMGService::SecureLogin) {}

    std::unique_ptr<MGLoginResult> LoginApplication(const MGLoginApplicationRequest& request) const;
    std::unique_ptr<MGLoginResult> LoginUser(const MGLoginUserRequest& request) const;
};

class MGAccountService : public MGServiceProxy {
public:
    explicit MGAccountService(const SMGServiceConfig& config) : MGServiceProxy(config, EMGService::Account) {}

    static constexpr std::initializer_list<std::u16string_view> c_purchaseCodes = {
        u"Success",
        u"EmptyShoppingCart",
        u"InsufficientMGBalanceAndCCDeclined",
        u"InsufficientMGBalanceAndNoAutoRefresh",
        u"MustUpdateDRM",
        u"InvalidMachineData"};

    // The value is the "LogoutResult" boolean.
    std::unique_ptr<MGSimpleResult> Logout() const;
    // The order with its download addresses and licences; a purchase went through only when
    // MGIsSuccess holds for its code.
    std::unique_ptr<MGObjectResult<MGOrder>> PurchaseShoppingCart(const MGPurchaseShoppingCartRequest& request,
                                                                  const CWString& strSession) const;
};
