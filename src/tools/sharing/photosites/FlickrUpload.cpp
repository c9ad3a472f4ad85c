// The per-photo calls of FlickrUploader: upload, ticket check, group pools and photo sets.

#include <thread>

#include "system/log/LogScope.h"
#include "system/net/MultipartBody.h"
#include "system/tools/MessageBox.h"
#include "system/xml/XmlDocument.h"
#include "tools/sharing/photosites/FlickrUploader.h"
#include "tools/sharing/photosites/ServiceFiles.h"

namespace {

// Four minutes in milliseconds. The set creation uses it too, because it goes through the same
// multipart call as the photo.
constexpr int kFlickrUploadTimeoutMs = 240000;
// Upper bound on ticket queries. Together with m_nTicketWaitMs it sets the longest wait: at 1000
// ms a round, 360 rounds sleep for six minutes, with the time of the requests on top.
constexpr int kFlickrTicketAttempts = 360;

// Judges by the text after the last dot, ignoring case, and not by the content: "a.JPEG" gives
// image/jpeg, "a.tiff" an empty string.
CWString ContentTypeOf(const CWString& strPath)
{
    const CWString strExtension = strPath.MidFrom(strPath.ReverseFind(u'.') + 1);
    if (strExtension.CompareNoCase(u"jpg") == 0 || strExtension.CompareNoCase(u"jpeg") == 0)
        return u"image/jpeg";
    if (strExtension.CompareNoCase(u"png") == 0)
        return u"image/png";
    if (strExtension.CompareNoCase(u"gif") == 0)
        return u"image/gif";
    return CWString();
}

// Turns each parameter into a form field, the key "title" becoming name="title". The signature has
// to be in the map by then, or it does not travel with the request.
void AddFields(CMultipartBody& body, const CStringToStringMap& parameters)
{
    for (const auto& node : parameters)
        body.AddField(CWString::FormatNew(u"name=\"%s\"", node.m_key), node.m_value);
}

// 1 for stat="ok"; otherwise the site's message (or "Unknown Error") under the caption.
int ReadStatus(const CWString& strResponse, const char16_t* pszCaption)
{
    CXmlDocument document;
    CXmlElementView root;
    // An empty reply ends here too, as does one whose root is not "rsp", before the stat attribute
    // is looked at.
    if (!ParseFlickrResponse(strResponse, document, root)) {
        ShowMessageBox(u"Unknown Error", pszCaption);
        return 0;
    }
    if (root.GetAttribute("stat").CompareNoCase(u"ok") == 0)
        return 1;
    const CXmlElementView error = root.FirstChild("err");
    ShowMessageBox(error ? error.GetAttribute("msg") : CWString(u"Unknown Error"), pszCaption);
    return 0;
}

} // namespace

// Sends one photo and waits for its id. The result is empty when the file cannot be read, the
// reply cannot be used or the ticket brings no photo. No message box is shown for any of these, so
// the caller has to report the failure.
CWString FlickrUploader::UploadPhoto(const CWString& strTitle, const CWString& strPath, const CWString& strDescription,
                                     const CWString& strTags, int bPublic, int bFriend, int bFamily, int bHidden)
{
    CLogScope scope(eLogGeneral, u"FlickrUploader::UploadPhoto");
    CStringToStringMap parameters;
    parameters.SetValue(u"title", strTitle);
    parameters.SetValue(u"description", strDescription);
    parameters.SetValue(u"tags", strTags);
    parameters.SetValue(u"is_public", bPublic ? u"1" : u"0");
    parameters.SetValue(u"is_friend", bFriend ? u"1" : u"0");
    parameters.SetValue(u"is_family", bFamily ? u"1" : u"0");
    parameters.SetValue(u"safety_level", CWString::FormatNew(u"%d", 1));
    // Unlike the three flags above, this one is sent as "2" or "1", not as "1" or "0".
    parameters.SetValue(u"hidden", bHidden ? u"2" : u"1");
    // Asks for processing in the background: the site then answers with a ticket instead of a
    // photo id, which is why the ticket check further down is needed.
    parameters.SetValue(u"async", u"1");
    parameters.SetValue(u"api_key", GetApiKey());
    parameters.SetValue(u"auth_token", GetTokenText());
    // Signed once all the values are in the map, since the signature covers each pair and a
    // parameter added later would not match it. The photo itself joins the body afterwards and is
    // not signed.
    const CWString strSignature = SignParameters(parameters);
    if (strSignature.IsNotEmpty())
        parameters.SetValue(u"api_sig", strSignature);

    CMultipartBody body;
    AddFields(body, parameters);
    // The file is read before anything is sent, so an unreadable one costs no request.
    if (!body.AddFileFromPath(strPath,
                              CWString::FormatNew(u"name=\"photo\"; filename=\"%s\"", ServiceFileName(strPath)),
                              ContentTypeOf(strPath))) {
        scope.Log(u"The file could not be read");
        return CWString();
    }
    scope.Log(u"Starting Upload");
    const CWString strResponse = UploadMultipart(GetUploadUrl(), body, kFlickrUploadTimeoutMs);
    scope.Log(u"Upload Photo Flickr Response - %s", strResponse);

    CWString strPhotoId;
    CWString strTicketId;
    CXmlDocument document;
    CXmlElementView root;
    if (ParseFlickrResponse(strResponse, document, root)) {
        if (const CXmlElementView photo = root.FirstChild("photoid"))
            strPhotoId = photo.GetData();
        if (const CXmlElementView ticket = root.FirstChild("ticketid"))
            strTicketId = ticket.GetData();
    }
    // A photo id in the reply wins; the ticket is followed only without one. With neither, the
    // empty id goes back to the caller.
    if (strPhotoId.IsEmpty() && strTicketId.IsNotEmpty()) {
        strPhotoId = FlickrPhotosUploadCheckTickets(strTicketId);
        scope.Log(u"Check tickets return - %s", strPhotoId);
    }
    return strPhotoId;
}

// Asks about the ticket repeatedly, blocking the calling thread, until the site reports it
// complete or invalid or the attempts run out. A reply that cannot be parsed just uses up one
// attempt, so a short network failure does not end the wait.
CWString FlickrUploader::FlickrPhotosUploadCheckTickets(const CWString& strTicketId)
{
    CLogScope scope(eLogGeneral, u"FlickrUploader::FlickrPhotosUploadCheckTickets");
    for (int nAttempt = 0; nAttempt < kFlickrTicketAttempts; ++nAttempt) {
        CStringToStringMap parameters;
        SetMethodAndKey(parameters, u"flickr.photos.upload.checkTickets", GetApiKey());
        parameters.SetValue(u"tickets", strTicketId);
        const CWString strResponse = CallRest(parameters);
        CXmlDocument document;
        CXmlElementView root;
        if (ParseFlickrResponse(strResponse, document, root)) {
            const CXmlElementView uploader = root.FirstChild("uploader");
            // Without an "uploader" element the loop starts on an empty view and runs zero times,
            // which leads to the next attempt.
            for (CXmlElementView ticket = uploader ? uploader.FirstChild() : CXmlElementView(); ticket;
                 ticket = ticket.NextSibling()) {
                if (ticket.GetName().CompareNoCase(u"ticket") != 0 ||
                    ticket.GetAttribute("id").CompareNoCase(strTicketId.GetString()) != 0)
                    continue;
                if (ticket.GetAttribute("invalid") == u"1") {
                    scope.Log(u"ticket %s returns status invalid", strTicketId);
                    scope.Log(u"Response - %s", strResponse);
                    return CWString();
                }
                const CWString strComplete = ticket.GetAttribute("complete");
                // Empty or "0" means the site is still working. Another value ends the wait, and
                // the photoid attribute is returned as it stands.
                if (strComplete.IsNotEmpty() && strComplete != u"0") {
                    scope.Log(u"ticket %s returns status %s", strTicketId, strComplete);
                    scope.Log(u"Response - %s", strResponse);
                    return ticket.GetAttribute("photoid");
                }
            }
        }
        // The pause follows the query, so the first one goes out at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_nTicketWaitMs));
    }
    return CWString();
}

// SetMethodAndKey has to come first because it empties the map; CallRest adds the signature
// itself. When 0 is returned, ReadStatus has already shown a message.
int FlickrUploader::AddPhotoToGroup(const CWString& strPhotoId, const CWString& strGroupId)
{
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.groups.pools.add", GetApiKey());
    parameters.SetValue(u"auth_token", GetTokenText());
    parameters.SetValue(u"photo_id", strPhotoId);
    parameters.SetValue(u"group_id", strGroupId);
    return ReadStatus(CallRest(parameters), u"Error adding photo to group!");
}

int FlickrUploader::AddPhotoToSet(const CWString& strPhotoId, const CWString& strPhotosetId)
{
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.photosets.addPhoto", GetApiKey());
    parameters.SetValue(u"auth_token", GetTokenText());
    parameters.SetValue(u"photoset_id", strPhotosetId);
    parameters.SetValue(u"photo_id", strPhotoId);
    return ReadStatus(CallRest(parameters), u"Error adding photo to photo set!");
}

// Creates a set around its first photo, which therefore needs no AddPhotoToSet. Both results are
// emptied first, so an empty strSetId tells the caller of failure. A missing photo id, a missing
// title or no sets remaining returns without a message or a request.
void FlickrUploader::CreatePhotoset(const CWString& strTitle, const CWString& strDescription,
                                    const CWString& strPrimaryPhotoId, CWString& strSetId, CWString& strSetUrl)
{
    strSetId.Empty();
    strSetUrl.Empty();
    if (strPrimaryPhotoId.IsEmpty() || strTitle.IsEmpty() || GetSetsRemaining() <= 0)
        return;
    CStringToStringMap parameters;
    SetMethodAndKey(parameters, u"flickr.photosets.create", GetApiKey());
    parameters.SetValue(u"auth_token", GetTokenText());
    parameters.SetValue(u"title", strTitle);
    parameters.SetValue(u"description", strDescription);
    parameters.SetValue(u"primary_photo_id", strPrimaryPhotoId);
    // Signed here because the request goes out as a form through UploadMultipart and not through
    // CallRest, which does its own signing.
    const CWString strSignature = SignParameters(parameters);
    if (strSignature.IsNotEmpty())
        parameters.SetValue(u"api_sig", strSignature);
    CMultipartBody body;
    AddFields(body, parameters);
    const CWString strResponse = UploadMultipart(GetRestUrl(), body, kFlickrUploadTimeoutMs);
    CXmlDocument document;
    CXmlElementView root;
    if (!ParseFlickrResponse(strResponse, document, root)) {
        ShowMessageBox(u"Unknown Error", u"Error creating photo set!");
        return;
    }
    // The "photoset" element decides about success here, not the stat attribute.
    if (const CXmlElementView set = root.FirstChild("photoset")) {
        strSetId = set.GetAttribute("id");
        strSetUrl = set.GetAttribute("url");
        return;
    }
    const CXmlElementView error = root.FirstChild("err");
    ShowMessageBox(error ? error.GetAttribute("msg") : CWString(u"Unknown Error"), u"Error creating photo set!");
}
