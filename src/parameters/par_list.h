#pragma once
// Parameter lists and layer selections. A parameter list is the ordered list of the
// parameters of one analysis (or of a wizard's prototype, or of the survey's prototypes), with
// the record set the analysis is based on and its weight. Derived parameters (response axes
// split off a question) lie behind their parent and are deleted with it. The layer selections
// remember, per parameter, the item chosen while it lies on a table's layers.
#include "parameters/params.h"

#include <memory>
#include <string>
#include <vector>

class TMURDataBasedOn;
class TMUZWeight;

class TMURParList : public TQORTypedList<TMURPar> {
public:
    TMURParList(TMUBSurvey* survey, bool ownsObjects);

    // A copy with copies of every parameter (each prepared before and after copying); a copy
    // whose parent lies before it is re-linked to the parent's copy, any other parent link is
    // cleared, so that no copy points into the source list.
    std::unique_ptr<TQORObject> CreateCopy() const override;
    std::unique_ptr<TMURParList> CreateListCopy() const;

    virtual TMURParMulti* FindMultiParBySubParGUID(const TGUID& guid) const;
    virtual void NotifyParListChanged();

    TMURPar* GetPar(int index) const { return Item(index); }
    // Makes the list the parameter's owner, appends it and answers it.
    TMURPar* AddPar(std::unique_ptr<TMURPar> par);
    void PrepareAll();
    // The n-th (from 0) parameter of the class (exact) or of the class or a descendant.
    TMURPar* FindNthOfClass(const TMURParClass& cls, bool exact, int n) const;
    int CountOfClass(const TMURParClass& cls, bool exact) const;
    // The first parameter of exactly the class; -1 when none.
    int IndexOfClass(const TMURParClass& cls) const;
    // 0 when at most one parameter of its exact class is in the list; else its 1-based
    // position among them (0 when it is not in the list).
    int GetClassOrdinal(const TMURPar& par) const;
    // How many other parameters would no longer be allowed without this one.
    int CountDependents(const TMURPar& par) const;
    // Deletes the parameter at the index with every parameter derived from it.
    void DeleteWithDependents(int index);
    void DeleteEmpty();
    void RemoveUnavailableInMode(int mode);
    // After a parameter was appended: moves it behind the last one of its class (or derived
    // from its class) unless the one before it is of its class already.
    void MoveLastBehindSiblings();
    int CountActive() const;

    TMUBSurvey* Survey() const { return Survey_; }
    TMURDataBasedOn* DataBasedOn = nullptr;
    TMUZWeight* Weight = nullptr;

private:
    TMUBSurvey* Survey_;
};

// The layer selections of a table: (parameter, item index) entries in the order in which the
// parameters first got a selection.
class TMURParSelections : public TQORObject {
public:
    struct TEntry {
        TMURPar* Par = nullptr;
        std::int32_t Index = 0;
    };

    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The stored index clamped to the parameter's items; 0 without an entry.
    int GetSelected(const TMURPar& par) const;
    // Clamps the index, updates or appends the entry and answers the entry's position.
    int SetSelected(TMURPar& par, int index);
    void InitFromList(const TMURParList& list);
    // Drops the entries of parameters that are not in the list.
    void RemoveMissing(const TMURParList& list);
    // The "parSelections" block, after its "def" and name were consumed. Answers true when a
    // stored selection lay beyond its parameter's items and was clamped: the item it named
    // is gone, so what was computed for it no longer belongs to the item selected now.
    bool ReadDef(TMUVScanner& scanner, const TMURParList& list);
    // Nothing when no entry has an index above 0.
    void WriteDef(std::string& out, int indent, const TMURParList& list) const;

    const std::vector<TEntry>& Entries() const { return Entries_; }

    // An index at or above the item count becomes count - 1; a negative one 0.
    static int ClampIndex(const TMURPar& par, int index);

private:
    std::vector<TEntry> Entries_;
};
