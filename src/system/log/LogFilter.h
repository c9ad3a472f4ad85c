#pragma once
// Keeps secrets out of the debug log: every line passes through MaskLogSecrets before it is
// written. Masked, each replaced by "***":
// - the query string and fragment of an address ("scheme://...?a=b#c" keeps "?" / "#");
// - the password of an address's user part ("scheme://user:pass@host");
// - the value after a marker word and "=" or ":" (optionally quoted, as in JSON), where the
//   word ends in password, passwd, pwd, passphrase, secret, token, key, auth, credentials,
//   session, cookie or authorization (any case: "apiKey=", "access_token:", "Password = ").
//   A value runs to a blank, "&", ";", ",", ")" or its closing quote; after "authorization" or
//   "cookie" it runs to the end of the line. "::" is a scope name, never a marker.
// Thread: any; no shared state.

#include <string>
#include <string_view>

std::string MaskLogSecrets(std::string_view svUtf8);
