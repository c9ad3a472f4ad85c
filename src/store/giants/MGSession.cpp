/*
 * Carries out the login, logout and cart purchase calls of the store. Each operation builds a
 * CMGRequest, adds its parameters, posts it and reads the answer into a new result object. A null
 * result means that the post failed; a result that is there may still hold a refusal, so the
 * caller has to check its code as well. PurchaseShoppingCart needs the session text that an
 * earlier LoginUser returned.
 */
#include "store/giants/MGSession.h"

namespace {

// LoginApplication and LoginUser answer alike: a text and a code.
std::unique_ptr<MGLoginResult> MGReadLoginResult(const CSoapMessage& response, std::string_view svResultName,
                                                 std::initializer_list<std::u16string_view> codes)
{
    // Elements missing from the answer leave their fields absent, so an answer without a code
    // still gives a result, but one for which MGIsSuccess is false.
    auto spResult = std::make_unique<MGLoginResult>();
    const CMGElement answer = CMGElement::Answer(response);
    answer.Read(svResultName, spResult->result);
    answer.ReadCode("ResultCode", codes, spResult->resultCode);
    return spResult;
}

} // namespace

MGLoginApplicationRequest MGMakeLoginApplicationRequest(const SMGServiceConfig& config)
{
    // Set marks a field as present whatever its text, so an empty client id from the configuration
    // is still sent as an empty element.
    MGLoginApplicationRequest request;
    request.softwareClientID.Set(config.strSoftwareClientID);
    request.softwareVersion.Set(c_szMGSoftwareVersion);
    return request;
}

MGLoginUserRequest MGMakeLoginUserRequest(const SMGServiceConfig& config, const CWString& strUserName,
                                          const CWString& strPassword)
{
    MGLoginUserRequest request;
    request.userName.Set(strUserName);
    request.password.Set(strPassword);
    request.softwareClientID.Set(config.strSoftwareClientID);
    request.softwareVersion.Set(c_szMGSoftwareVersion);
    return request;
}

std::unique_ptr<MGLoginResult> MGSecureLoginService::LoginApplication(const MGLoginApplicationRequest& request) const
{
    // There is no session yet, so the secret flag is what marks the request as carrying
    // credentials.
    CMGRequest message(*this, u"LoginApplication", nullptr, true);
    message.Add(u"softwareClientID", request.softwareClientID);
    message.Add(u"softwareVersion", request.softwareVersion);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    return MGReadLoginResult(response, "LoginApplicationResult", c_loginApplicationCodes);
}

std::unique_ptr<MGLoginResult> MGSecureLoginService::LoginUser(const MGLoginUserRequest& request) const
{
    CMGRequest message(*this, u"LoginUser", nullptr, true);
    message.Add(u"userName", request.userName);
    message.Add(u"password", request.password);
    message.Add(u"softwareClientID", request.softwareClientID);
    message.Add(u"softwareVersion", request.softwareVersion);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    // The code is the position in c_loginUserCodes: "DisabledUserAccount" gives 2. Reordering that
    // list changes what callers see.
    return MGReadLoginResult(response, "LoginUserResult", c_loginUserCodes);
}

std::unique_ptr<MGSimpleResult> MGAccountService::Logout() const
{
    CMGRequest message(*this, u"Logout", nullptr);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    auto spResult = std::make_unique<MGSimpleResult>();
    // Here 1 means true, while MGIsSuccess expects 0, so that test must not be used on this value.
    CMGElement::Answer(response).ReadFlag("LogoutResult", spResult->value);
    return spResult;
}

std::unique_ptr<MGObjectResult<MGOrder>>
MGAccountService::PurchaseShoppingCart(const MGPurchaseShoppingCartRequest& request, const CWString& strSession) const
{
    // Passing the session writes the session header and also marks the request as carrying
    // credentials, so no secret flag is needed.
    CMGRequest message(*this, u"PurchaseShoppingCart", &strSession);
    message.Add(u"DrmMachineData", request.drmMachineData);
    message.Add(u"MachineID", request.machineID);
    message.Add(u"GenerateLicenses", request.generateLicenses);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    // The order is read apart from the code, so a declined purchase also gives a result:
    // "EmptyShoppingCart" comes back as code 1.
    return MGReadObjectResult<MGOrder>(response, "PurchaseShoppingCartResult", c_purchaseCodes);
}
