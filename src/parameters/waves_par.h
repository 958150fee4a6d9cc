#pragma once
// The waves parameter: which waves of the survey an analysis counts and how they are split
// into items. Each sub-parameter is a named wave selection: all waves, the last n waves or
// chosen waves, each optionally widened into a moving average over r consecutive waves (a
// "rolled" window). Split, a selection gives one item per window; grouped, one item with all
// its waves. Modes "all" and "last" derive their elements (the first wave of each window, the
// newest window first) whenever a selection is read or made at random, so that a selection
// fits the waves of the survey it is read for.
#include "parameters/params.h"

#include <cstdint>
#include <memory>
#include <string>

class TMUZWave;
class TMUZWaveList;

// One chosen wave (not owned).
class TMURSubElemWave : public TMURSubElem {
public:
    explicit TMURSubElemWave(TMUZWave* wave) : Wave(wave) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The wave's identifier.
    std::string GetKey() const override;
    // The other is the wave numbered one higher: runs of waves are recognised in descending
    // order, the order in which derived elements are stored.
    bool IsSuccessorOf(const TMURSubElem& other) const override;

    TMUZWave* Wave;
};

class TMURSubParWaves : public TMURSubPar {
public:
    enum : std::uint8_t { ModeAll = 0, ModeLast = 1, ModeChosen = 2 };

    // Mode "all", rolled count 1.
    TMURSubParWaves(TMUBSurvey* survey, TMURParMulti* owner);
    // A random selection (test runs).
    static std::unique_ptr<TMURSubParWaves> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    // The element for a wave identifier of the survey; null when the survey has no such wave.
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    // "all", "last" and "rolled"; counts below 1 are read as 1.
    bool ReadKey(TMUVScanner& scanner) override;
    int GetTreeElemCount() const override;
    // The window of element i: its first wave's full name and, for wider windows, its last.
    std::string GetTreeElemText(int index) const override;
    // One waves element with the waves of every window; null without elements.
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    std::string GetDefaultName() const override;
    // The window of element i, or all the pooled waves when they must be pooled.
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;
    // Sets mode "chosen", reads the block, then derives the elements of its mode.
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    int GetItemCountEx(bool expansion) const override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    void WriteBody(std::string& out, int indent) const override;

    // Rebuilds the elements of modes "all" and "last" from the survey's waves.
    void UpdateElems();
    // The survey asks for at least two waves, the selection is split and its window is
    // narrower than that minimum: its windows are pooled into one item.
    bool MustPoolWaves() const;
    // A new list (sharing the survey's waves) with the waves of every element's window, each
    // once, in element order.
    std::unique_ptr<TMUZWaveList> GetRolledWaves() const;

    std::uint8_t Mode = ModeAll;
    std::int32_t LastCount = 1;
    std::int32_t RolledCount = 1;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    void CopyFrom(const TMURSubPar& source) override;

private:
    const TMUZWaveList* SurveyWaves() const;
    TMUZWave* WaveAt(int index) const;
    // The window width used in computations: at least 1.
    std::int64_t Rolled() const { return RolledCount < 1 ? 1 : RolledCount; }
};

class TMURParWaves : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParWaves)
public:
    using TMURParMulti::TMURParMulti;

    static std::string GetFileKey() { return "waveList"; }
    std::string GetKindName() const override;
    bool HasRecordMasks() const override { return true; }
    bool UsesElemRanges() const override { return true; }
    std::string GetSelectedCaption() const override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;

    // A new list (sharing the survey's waves) with the rolled waves of every selection, hidden
    // ones included, each wave once.
    std::unique_ptr<TMUZWaveList> GetWaveList() const;
};
