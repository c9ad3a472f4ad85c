/*
 * Gives each test its own library below the test's home folder, with helpers that create records
 * and playlists and collect them again. The integers returned by AddFile and AddPlaylist are what
 * tests pass to Files, File, Value and PlaylistFiles. The helpers use m_spLibrary without a check,
 * so they work only between SetUp and TearDown.
 */
#pragma once
// Shared by the tag panel's, the image page's and the playlists pages' tests: a library in the
// test's HALVORA_HOME with audio, image and video records, playlists and the main preferences
// key open.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "../../framework/KitTestSupport.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/settings/Preferences.h"

namespace tag_pages_test {

using SFieldValue = std::pair<const char16_t*, const char16_t*>;

class CTagPagesTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        m_spLibrary = std::make_unique<HVDB>(u"Tag Test", CWString::FromUtf8((HomePath() / "Library").string() + "/"));
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, which
        // copes with a null library.
        ASSERT_TRUE(m_spLibrary->Load());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the library goes while the preferences key is still open.
        m_spLibrary.reset();
        ClosePreferencesKey();
        kit_test::CKitTest::TearDown();
    }

    HVDB& Library() { return *m_spLibrary; }
    CPlaylistsExDB& Playlists() { return *m_spLibrary->GetPLDB(); }

    // A library record with these stored values; its key.
    int AddFile(std::initializer_list<SFieldValue> values)
    {
        // Held until the return, so creating the record, filling its fields and reading its key
        // happen under one lock.
        CScopedLock lock(m_spLibrary->GetLock());
        CMediaFile* pFile = m_spLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        for (const SFieldValue& value : values) {
            CLibraryField* pField = m_spLibrary->GetFieldArray()->FindField(value.first);
            // An unknown field name fails the test but does not stop it; ASSERT cannot be used in
            // a function that returns a value.
            EXPECT_NE(nullptr, pField) << CWString(value.first).ToUtf8();
            if (pField)
                pFile->SetFieldValue(pField, value.second, false);
        }
        return pFile->GetKey();
    }
    CMediaInfoArray Files(std::initializer_list<int> anKeys)
    {
        CMediaInfoArray files(m_spLibrary.get());
        for (const int nKey : anKeys)
            files.Append(nKey);
        return files;
    }
    CMediaFile* File(int nKey) { return m_spLibrary->GetFileMap()->GetFile(nKey); }
    // Needs a key that is in the library, since the record is used unchecked.
    CWString Value(int nKey, const char16_t* pszField) { return File(nKey)->GetString(pszField); }
    int AddPlaylist(const char16_t* pszPath, int nKind = PLAYLIST_KIND_PLAYLIST)
    {
        return Playlists().CreatePlaylistByPath(pszPath, nKind, 0, true, false, {}, 0, false);
    }
    CMediaInfoArray PlaylistFiles(int nID)
    {
        CMediaInfoArray files(m_spLibrary.get());
        Playlists().GetPlaylistFiles(nID, files);
        return files;
    }

    std::unique_ptr<HVDB> m_spLibrary;
};

} // namespace tag_pages_test
