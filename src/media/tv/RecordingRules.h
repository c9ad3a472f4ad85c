#pragma once
// The recording database: rules in "tvrecording.xml" of the library folder (types 1 one
// programme, 2 manual, 3 a cancelled showing, 4 subscription by name, 5 time slot), and the
// recording actions made from them and the guide.
// Rulings:
// - At load, a rule whose parent chain does not reach the top within one step (a child of a
//   child, or any cycle of parent IDs) is dropped: rules nest one level deep.
// - A name subscription's query is escaped for the search language, so "]" or '"' in it
//   matches only that name.
// - A file that does not parse is kept as it is and reported (GetLoadError); no rule is read.
// - Record offsets are 64-bit milliseconds.
// Thread: the UI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "core/DateTime.h"
#include "core/WString.h"

class HVDB;
class CMediaFile;

enum ERuleType { eRuleProgram = 1, eRuleManual = 2, eRuleCancelled = 3, eRuleByName = 4, eRuleTimeSlot = 5 };

class CTVRecordingRule {
public:
    int nID = 0;
    int nParentID = 0;
    CWString strName;

    CWString GetString(const CWString& strName, const CWString& strDefault = CWString()) const;
    int64_t GetInt(const CWString& strName, int64_t nDefault) const;
    double GetDouble(const CWString& strName, double dDefault) const;
    bool Has(const CWString& strName) const { return m_mapProperties.count(strName) != 0; }
    void Set(const CWString& strName, const CWString& strValue) { m_mapProperties[strName] = strValue; }
    void SetInt(const CWString& strName, int64_t nValue);
    void SetDate(const CWString& strName, double dValue);
    void Remove(const CWString& strName) { m_mapProperties.erase(strName); }
    int GetType() const { return static_cast<int>(GetInt(u"Type", 0)); }
    const std::map<CWString, CWString>& GetProperties() const { return m_mapProperties; }
    void CopyPropertiesFrom(const CTVRecordingRule& source) { m_mapProperties = source.m_mapProperties; }

private:
    std::map<CWString, CWString> m_mapProperties;
};

using CTVRecordingRulePtr = std::shared_ptr<CTVRecordingRule>;

struct CTVRecordingAction {
    int nRuleID = 0;
    CWString strName;
    int nChannelKey = -1;
    int nProgramKey = -1;
    CDateTime start;
    CDateTime end;
    int nPriority = 50;
    int nRecord = 1;
    CWString strDescription;
};
// The action list: each list holds its own copies.
using CTVRecordingActionArray = std::vector<CTVRecordingAction>;

class CTVRecordingDatabase {
public:
    // pDatabase: the library (null: the current one, looked up at each use, so that a switch of
    // library is followed); the file is in its folder.
    explicit CTVRecordingDatabase(HVDB* pDatabase = nullptr);

    bool Load();
    [[nodiscard]] bool Save();
    // Why the last load read no rule from an existing file; empty when it did or there was none.
    const CWString& GetLoadError() const { return m_strLoadError; }
    CWString GetFilePath() const;

    int AddRule(const CTVRecordingRulePtr& spRule);
    // False when saving was asked and failed.
    [[nodiscard]] bool RemoveRule(int nID, bool bSave);
    void UpdateRule(CTVRecordingRule& rule, const CTVRecordingRule& source);
    CTVRecordingRulePtr GetRule(int nID) const;
    std::vector<CTVRecordingRulePtr> GetAll() const;
    void CancelRecording(int nRuleID, int nProgramKey);
    // The programme of a type 1/3 rule with its extended times; null for none.
    CMediaFile* GetRuleProgramTimes(const CTVRecordingRule& rule, CDateTime& start, CDateTime& end) const;

    void MarkActionsStale();
    void GetActions(CTVRecordingActionArray& aActions, bool bCurrentOnly);
    CTVRecordingRulePtr FindRuleForProgram(int nProgramKey);
    // The one-time recordings (type 2) of the channel, by ID.
    std::vector<CTVRecordingRulePtr> GetManualRulesOnChannel(int nChannelKey) const;

    // The search text of a name subscription; bNameOnly leaves its channels out.
    static CWString BuildNameSearch(const CTVRecordingRule& rule, bool bNameOnly = false);

private:
    int FreshID();
    void RemoveSubtree(int nID);
    std::vector<int> GetChildIDs(int nParentID) const;
    bool CleanUp();
    void RebuildActions();
    void AddNameSubscriptionActions(const CTVRecordingRule& rule, const struct STVProgrammeNames& names,
                                    const CDateTime& windowStart, const CDateTime& windowEnd);

    HVDB* Database() const;

    HVDB* m_pGivenDatabase;
    std::map<int, CTVRecordingRulePtr> m_mapRules;
    CTVRecordingActionArray m_aActions;
    bool m_bActionsValid = false;
    uint64_t m_nRebuildTicks = 0;
    CWString m_strLoadError;
    std::mt19937 m_random;
};
