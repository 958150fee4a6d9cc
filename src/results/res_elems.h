#pragma once
// Result elements: one member of a table line that a result cell is conditioned on (a response
// of a question, a wave selection, a target group, the statistic ...). An element knows which
// records of a record set it selects and which lack data for it; the cell narrows its record
// flags by it (TMURRes::ApplyLayerElem). Table-owned elements are shared by the cells through
// references. Every element class can write itself as a definition block and be read back
// through the registry of element classes, keyed by the block name.
//
// A concrete class declares its metaclass with QOR_RES_ELEM(T) and defines it with
// QOR_RES_ELEM_IMPL(T, Parent); its block-name suffix is the static GetDataInfoOutfix().
#include "deflang/streams.h"
#include "framework/objects.h"
#include "parameters/res_elem_basic.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMUBSurvey;
class TMURGroup;
class TMURPar;
class TMURRes;
class TMURResElem;
class TMUVScanner;
class TMUZWaveList;

// Per record set of the survey, one byte per record.
using TMURRecsetFlags = std::vector<TDynByteArr>;

class TMURResElemClass : public TQORClass {
public:
    using TFactory = std::function<std::unique_ptr<TMURResElem>(TMUBSurvey* survey)>;

    TMURResElemClass(std::string name, const TQORClass* parent, TFactory factory = {});

    // A new element of the class that takes the parameter, the item index and the
    // sub-parameter GUID from the source (none: index -1, no parameter) and the class's own
    // defining values; empty flag arrays.
    std::unique_ptr<TMURResElem> CreateFrom(TMUBSurvey* survey, const TMURResElem* source) const;
    // "dataInfo" (or with chart "chartData") followed by GetDataInfoOutfix.
    std::string GetDataInfoKey(bool chart) const;
    virtual std::string GetDataInfoOutfix() const;

    // A bare new element of the class (no values); null for a class without instances.
    std::unique_ptr<TMURResElem> CreateBare(TMUBSurvey* survey) const;

private:
    TFactory Factory_;
};

template <class T>
class TMURResElemClassOf : public TMURResElemClass {
public:
    TMURResElemClassOf(std::string name, const TQORClass* parent)
        : TMURResElemClass(std::move(name), parent, [](TMUBSurvey* survey) {
              return std::unique_ptr<TMURResElem>(std::make_unique<T>(survey, -1, nullptr));
          })
    {
    }
    std::string GetDataInfoOutfix() const override { return T::GetDataInfoOutfix(); }
};

#define QOR_RES_ELEM(T)                                                                        \
public:                                                                                        \
    static const TMURResElemClass& MetaClass();                                                \
    const TMURResElemClass& ClassType() const override { return MetaClass(); }

#define QOR_RES_ELEM_IMPL(T, Parent)                                                           \
    const TMURResElemClass& T::MetaClass()                                                     \
    {                                                                                          \
        static const TMURResElemClassOf<T> cls(#T, &Parent::MetaClass());                      \
        return cls;                                                                            \
    }

class TMURResElem : public TMURResElemBasic {
public:
    // The flag arrays are allocated (one per record set of the survey, as long as it has
    // records) when the parameter keeps record masks.
    TMURResElem(TMUBSurvey* survey, int index, TMURPar* par);
    ~TMURResElem() override;

    static const TMURResElemClass& MetaClass();
    virtual const TMURResElemClass& ClassType() const;
    static std::string GetDataInfoOutfix() { return "ResElem"; }

    // A copy of the same class: survey, group (shared with the copy), prepared flag,
    // parameter, index, cell, sub-parameter GUID and copies of the flags.
    std::unique_ptr<TQORObject> CreateCopy() const override;
    void StampSubParGUID(const TGUID& guid) override { ParSubGUID = guid; }

    virtual bool IsPrepared() const;
    virtual void SetPrepared(bool prepared);
    // Whether narrowing a layer by the element also narrows the base flags; false.
    virtual bool RestrictsBase() const;
    // When not prepared: builds the group, fills the flags of the served cell's record set
    // and marks the element prepared. Answers the group.
    virtual TMURGroup* PrepareGroup();
    virtual TMURPar* GetPar() const;
    // Links the element to another parameter (a selector's elements after an analysis was read).
    void SetPar(TMURPar* par) { Par_ = par; }
    virtual int GetIndex() const;
    virtual TMURRes* GetRes() const;
    virtual TMURRecsetFlags& GetSelectedFlags();
    virtual TMURRecsetFlags& GetMissingFlags();
    // The waves the element is evaluated over: the survey's wave list.
    virtual const TMUZWaveList* GetWaves() const;
    // Creates the element's group; none here.
    virtual void BuildGroup();
    // The group the element stands for; owned marks a group the element frees with its
    // last copy (a group element's group belongs to its parameter).
    void SetGroup(TMURGroup* group, bool owned);
    void SetGroup(std::unique_ptr<TMURGroup> group);
    virtual void SetIndex(int index);
    virtual void SetRes(TMURRes* res);
    // Whether other belongs to the same block of table lines: of the same class.
    virtual bool IsSameBlock(const TMURResElem* other) const;
    // Frees the group's masks and clears the prepared flag.
    virtual void Reset();
    virtual void Transpose();
    virtual bool IsCaptionOnly() const;
    virtual bool IsHeading() const;
    // The class's own defining values compared with another element of the same class.
    virtual bool TableDataInfo_ComparePrivate(const TMURResElem& other) const;
    virtual void TableDataInfo_ReadDef(TMUVScanner& scanner);
    virtual void TableDataInfo_WriteDef(std::string& out, int indent) const;
    virtual bool UsesOtherRecset(const TQORObject* recset) const;

    // The element block: "def dataInfo<suffix>", "parSubGUID" unless null, the class's keys,
    // "end;".
    void WriteDef(std::string& out, int indent) const;
    // Reads a block whose "def" and name were consumed, up to and including its "end;".
    void ReadDef(TMUVScanner& scanner);

    TMURGroup* Group() const { return Group_; }
    TMUBSurvey* Survey() const { return Survey_; }
    // The element a cell's entry stands for: the element itself, a reference's target.
    virtual TMURResElem* Resolved() { return this; }
    TGUID ParSubGUID;

protected:
    // Copies every field of the source (of the same class) for CreateCopy.
    virtual void CopyFrom(const TMURResElem& source);
    // Takes the parameter, index, GUID and the class's own defining values for CreateFrom.
    virtual void CopyDefinition(const TMURResElem& source);
    // For references: no flag arrays.
    struct TNoFlags {};
    TMURResElem(TMUBSurvey* survey, int index, TMURPar* par, TNoFlags);

    friend class TMURResElemClass;

private:
    TMURPar* Par_;
    int Index_;
    TMURRes* Res_ = nullptr;
    TMUBSurvey* Survey_;
    bool Prepared_ = false;
    TMURGroup* Group_ = nullptr;
    std::shared_ptr<TMURGroup> OwnedGroup_;
    TMURRecsetFlags Selected_;
    TMURRecsetFlags Missing_;
};

// A cell's stand-in for a table-owned element: the flags, the preparation and the cell
// operations are the target's.
class TMURResElemRef : public TMURResElem {
    QOR_RES_ELEM(TMURResElemRef)
public:
    TMURResElemRef(TMUBSurvey* survey, TMURResElem* target);
    // The registry's bare form (no target); used for copies only.
    TMURResElemRef(TMUBSurvey* survey, int index, TMURPar* par);

    TMURResElem* Target() const { return Target_; }
    TMURResElem* Resolved() override { return Target_; }

    bool IsPrepared() const override;
    void SetPrepared(bool prepared) override;
    bool RestrictsBase() const override;
    TMURGroup* PrepareGroup() override;
    TMURPar* GetPar() const override;
    int GetIndex() const override;
    TMURRes* GetRes() const override;
    TMURRecsetFlags& GetSelectedFlags() override;
    TMURRecsetFlags& GetMissingFlags() override;
    void SetIndex(int index) override;
    void SetRes(TMURRes* res) override;
    void Reset() override;
    void Transpose() override;
    bool IsCaptionOnly() const override;
    bool IsHeading() const override;
    bool UsesOtherRecset(const TQORObject* recset) const override;

protected:
    void CopyFrom(const TMURResElem& source) override;

private:
    TMURResElem* Target_ = nullptr;
};

// A list of elements or references; GetElem does not resolve references.
class TMURResElemList : public TQORTypedList<TMURResElem> {
public:
    explicit TMURResElemList(bool ownsObjects = true) : TQORTypedList<TMURResElem>(ownsObjects) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMURResElem* GetElem(int index) const { return Item(index); }
};

// The target of a reference, otherwise the element itself.
TMURResElem* GetTargetElem(TMURResElem* elem);
// Whether the element, references resolved, is of the class or a descendant.
bool IsResElemOfClass(const TMURResElem* elem, const TMURResElemClass& cls);
// The first element of the class (references resolved), answered resolved; null when none.
TMURResElem* FindResElem(const TMURResElemList& list, const TMURResElemClass& cls);
int CountResElems(const TMURResElemList& list, const TMURResElemClass& cls);
TMURResElem* GetTargetAt(const TMURResElemList& list, int index);

// The registry of element classes.
void RegisterResElemClass(const TMURResElemClass& cls);
// The first registered class whose "dataInfo" or "chartData" key equals the key, ignoring
// case; null when none.
const TMURResElemClass* FindResElemClass(const std::string& key);
void ClearResElemClasses();
// Registers the result engine's element classes and fills the parameters' element factory.
// Safe to call more than once.
void RegisterResultElements();

// Reads the element blocks of a selector (its "def" line consumed) up to and including its
// "end;" and appends the elements; a block no registered class answers is reported and skipped.
// A statement that is no block goes to readKey (the selector's own keys); without one, or when
// it answers false, the statement is unknown.
void ReadDataInfoElems(TMURResElemList& elems, TMUBSurvey* survey, TMUVScanner& scanner,
                       const std::function<bool()>& readKey = {});
