#pragma once
// CRipOptionsPage: the advanced ripping settings, loaded when it is built. The rip manager,
// the rip queue and the disc analyser build it only to read the values; the "Advanced CD
// Ripping Settings" dialog edits the same object. Per CD drive a CDReaderRecord holds the copy
// mode and read speed, stored under "CD Reader" as "LastCDROMType-<drive>".
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "disc/encode/EncoderPlugin.h"

struct CDReaderRecord {
    CWString strDrive;
    CWString strName;
    int nCopyMode = 0;  // 0 Normal, 1 Secure, 2 Analog
    int nReadSpeed = 0; // 0 Max, 1 8X, 2 4X, 3 2X, 4 1X
    int nInterface = 2; // 0 IDE, 1 ASPI, 2 Auto
    int nFurther = -1;  // read and written back unchanged

    // "%d,%d,%s,%d,%d,%d"; false when it had fewer than six fields.
    bool Parse(const CWString& strValue);
    CWString Format() const;
};

inline constexpr char16_t kCDReaderKey[] = u"CD Reader";
inline constexpr char16_t kCueTemplateSet[] = u"Cue Filename Template";
inline constexpr char16_t kDefaultCueTemplates[] = u"[Artist] - [Album]|[Album]";

class CRipOptionsPage {
public:
    // The CD drives default to the machine's optical drives.
    CRipOptionsPage();
    explicit CRipOptionsPage(std::vector<CWString> astrDrives);

    void LoadSettings();
    void SaveSettings();

    // 5 Secure, 3 Analog, 4 Normal or an unlisted drive.
    int GetCopyModeForDrive(const CWString& strDrive) const;
    // 8, 4, 2, 1; 0 for Max or an unlisted drive.
    int GetReadSpeedForDrive(const CWString& strDrive) const;
    std::vector<CWString> GetDriveDescriptions() const;
    const CWString& GetCueFilenameTemplate() const { return m_strCueTemplate; }
    CDReaderRecord* FindRecord(const CWString& strDrive);
    const CDReaderRecord* FindRecord(const CWString& strDrive) const;
    CEncoderManager& GetEncoders() { return *m_spEncoders; }

    int nVolume = 32767;
    bool bShowMultiMatch = true;
    bool bShowSubmission = true;
    bool bShowFailure = true;
    bool bOverwrite = false;
    bool bCueFiles = false;
    bool bSecureLog = false;
    int nMaxRipping = 1;
    int nMaxEncoding = 1;
    int nMaxCombined = 1;

private:
    // The limits within the drives and the encoder: ripping 1..drives, encoding 1..4, the
    // combined 1..ripping + encoding (the ripping limit with on-the-fly encoding).
    void ClampLimits();

    std::unique_ptr<CEncoderManager> m_spEncoders;
    std::vector<CDReaderRecord> m_aRecords;
    CWString m_strCueTemplate;
};

// The three auto-rip lookup options.
void GetLookupPromptOptions(bool& bShowMultiMatch, bool& bShowSubmission, bool& bShowFailure);
