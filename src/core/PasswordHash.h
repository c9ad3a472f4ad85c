#pragma once
// Passwords the program guards its own features with (party mode, access control) are kept as
// a salted slow hash, never as the text typed: "pbkdf2-sha256$<rounds>$<salt hex>$<hash hex>",
// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes with a fresh 16-byte random salt.
// The empty text is a valid password and hashes like any other.
// Thread: any.

#include "core/WString.h"

// The stored form of the password; empty when no random salt could be had.
CWString HashPassword(const CWString& strPassword);

// True when the stored form was made from this password (compared in constant time). A stored
// text of any other form matches no password.
bool VerifyPassword(const CWString& strStored, const CWString& strPassword);
