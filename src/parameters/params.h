#pragma once
// The parameter model. A parameter is one dimension or filter of an analysis: it enumerates
// its items, labels them and creates the result element of each item. TMURParMulti is the
// common kind made of named sub-parameters, each holding chosen elements and either grouped
// into one item or split into one item per element.
//
// Items are addressed by positions (x, y). The one-dimensional view uses (i, 0); grids use
// both coordinates. The option flags of the item operations are passed through unchanged:
// listed (on in every one-dimensional call), group heads (off there) and expansion (on
// there); labels add a codes flag and one further option.
//
// A concrete parameter class declares its metaclass with QOR_PAR_OBJECT(T) and defines it with
// QOR_PAR_OBJECT_IMPL(T, Parent). Besides the class answers of the read/write objects its
// class answers RestrictsRecords, IsEditable, HasWizardStep (as IsEditable unless the class
// declares its own) and IsAllowedIn(list), as static functions of the class.
#include "deflang/streams.h"
#include "parameters/res_elem_basic.h"
#include "parameters/rw_objects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMURPar;
class TMURParList;
class TMURParMulti;
class TMURParSelections;
class TMURSubPar;

// A position of an item.
struct TMURItemPos {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// The grid size of a parameter's items.
struct TMURItemDims {
    std::int32_t Count = 0;
    std::int32_t Depth = 0;
};

// The option flags of the swapped and grid operations.
struct TMURItemFlags {
    bool Listed = true;
    bool GroupHeads = false;
    bool Expansion = true;
    bool Codes = false;
    bool LabelOption = false;
};

// An owning list of result elements (of the parameters' creation operations).
using TMURResElemBasicList = TQORTypedList<TMURResElemBasic>;

// ---------------------------------------------------------------------------------------
// Metaclass

class TMURParClass : public TMURRWObjectClass {
public:
    using TMURRWObjectClass::TMURRWObjectClass;

    // The virtual constructor with the owner list: a new parameter for the survey that
    // belongs to the list (not added to it).
    std::unique_ptr<TMURPar> CreatePar(TMUBSurvey* survey, TMURParList* ownerList) const;

    // Whether items select subsets of respondents; true.
    virtual bool RestrictsRecords() const;
    // Whether the user may open the parameter's dialog; true.
    virtual bool IsEditable() const;
    // Whether a wizard shows a dialog step for the class; IsEditable.
    virtual bool HasWizardStep() const;
    // Whether the class may be used in the list; true.
    virtual bool IsAllowedIn(const TMURParList& list) const;
};

template <class T>
class TMURParClassOf : public TMURParClass {
public:
    TMURParClassOf(std::string name, const TQORClass* parent)
        : TMURParClass(std::move(name), parent, [](TMUBSurvey* survey) {
              return std::unique_ptr<TMURRWObject>(std::make_unique<T>(survey));
          })
    {
    }
    std::string GetFileKey() const override { return T::GetFileKey(); }
    bool IsAvailableInMode(int mode) const override { return T::IsAvailableInMode(mode); }
    bool HasComplexForm() const override { return T::HasComplexForm(); }
    bool RestrictsRecords() const override { return T::RestrictsRecords(); }
    bool IsEditable() const override { return T::IsEditable(); }
    bool HasWizardStep() const override;
    bool IsAllowedIn(const TMURParList& list) const override { return T::IsAllowedIn(list); }
};

#define QOR_PAR_OBJECT(T)                                                                      \
public:                                                                                        \
    static const TMURParClass& MetaClass();                                                    \
    const TMURRWObjectClass& ClassType() const override { return MetaClass(); }

#define QOR_PAR_OBJECT_IMPL(T, Parent)                                                         \
    const TMURParClass& T::MetaClass()                                                         \
    {                                                                                          \
        static const TMURParClassOf<T> cls(#T, &Parent::MetaClass());                          \
        return cls;                                                                            \
    }

// ---------------------------------------------------------------------------------------
// Parameters

class TMURPar : public TMURRWObject {
public:
    explicit TMURPar(TMUBSurvey* survey);

    static const TMURParClass& MetaClass();
    const TMURRWObjectClass& ClassType() const override;
    const TMURParClass& ParClass() const;

    // A parameter of the object's class with the wizard texts (bilingual) stored.
    std::unique_ptr<TMURPar> CreateWithHint(const std::string& wizardHint,
                                            const std::string& captionQualifier) const;

    // Class answers of the base.
    static bool RestrictsRecords() { return true; }
    static bool IsEditable() { return true; }
    static bool HasWizardStep() { return true; } // stands for "as IsEditable"
    static bool IsAllowedIn(const TMURParList& list)
    {
        (void)list;
        return true;
    }

    virtual void Prepare();
    virtual std::unique_ptr<TMURResElemBasic> CreateSubTotalResElem();
    virtual std::unique_ptr<TMURResElemBasic> CreateTotalResElem();
    virtual bool AllowsEmpty() const;
    virtual bool CanAddAnother() const;
    virtual bool IsPivotable() const;
    virtual bool CanDelete() const;
    // The caption cut to its first 50 characters and "..." when longer.
    virtual std::string GetShortCaption() const;
    virtual std::string GetLongCaption() const;
    virtual void RestrictToRecset(const TQORObject* recset);
    // Format 1 is HTML.
    virtual std::string GetItemDescription(int format, int index) const;
    virtual std::string GetDescription(int format, int index) const;
    virtual bool ShowsFullDescription() const;
    virtual bool HasRecordMasks() const;
    virtual void RelinkToParList(TMURParList& list);
    // Another parameter of the list is about to be freed: nothing of this one keeps it.
    virtual void ForgetPar(const TMURPar& par);
    virtual std::string GetGroupHeaderLabel(int index, bool listed, bool expansion, bool groupHeads) const;
    virtual int GetGroupCount() const;
    virtual void ClearWizardTexts();
    virtual bool IsGroupHeader(int index, bool listed, bool expansion, bool groupHeads) const;
    virtual bool IsSimple() const;
    virtual void FillRandom();
    virtual std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed,
                                                            bool expansion, bool groupHeads);
    virtual std::unique_ptr<TMURResElemBasic> CreateResElemAt(int index);
    virtual std::unique_ptr<TMURResElemBasic> CreateResElemSwapped(TMURItemPos pos,
                                                                   const TMURItemFlags& flags);
    virtual std::unique_ptr<TMURResElemBasicList> CreateResElemGrid(bool listed, bool groupHeads,
                                                                    bool expansion);
    virtual std::unique_ptr<TMURResElemBasicList> CreateItemResElems();
    virtual std::unique_ptr<TMURResElemBasicList> CreateResElemGridSwapped(const TMURItemFlags& flags);
    virtual int GetAxisIndex() const;
    virtual int GetExtraAxisCount() const;
    virtual TMURPar* CreateAxisPar(int axisIndex);
    virtual TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const;
    virtual int GetCount() const;
    virtual TMURItemDims GetItemDimsSwapped(const TMURItemFlags& flags) const;
    virtual bool CanSaveLoad() const;
    virtual bool SupportsSubTotal() const;
    virtual bool SupportsTotal() const;
    virtual bool UsesOtherRecset(const TQORObject* recset) const;
    virtual std::string GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                                     bool expansion, bool groupHeads) const;
    virtual std::string GetItemLabelAt(int index) const;
    virtual std::string GetItemLabelSwapped(TMURItemPos pos, const TMURItemFlags& flags) const;
    virtual std::vector<std::string> GetItemLabelGrid(const TMURItemFlags& flags) const;
    virtual std::vector<std::string> GetItemLabels() const;
    virtual std::vector<std::string> GetItemLabelGridSwapped(const TMURItemFlags& flags) const;

    // Overrides of the read/write object.
    std::string GetCaption() const override;
    std::string GetHelpKeyword() const override;
    // Keeps the owner list across the copy, then tells the list.
    void AssignContent(const TMURRWObject& source) override;
    bool ReadKey(TMUVScanner& scanner) override;
    void WriteBody(std::string& out, int indent) const override;

    std::uint8_t GetComplexMode() const { return ComplexMode; }
    void SetComplexMode(std::uint8_t mode) { ComplexMode = mode; }
    // The translated wizard hint; empty when none.
    std::string GetWizardHint() const;

    bool SubTotal = false;
    bool Total = false;
    bool Inactive = false;
    // Set by wizards on parameters they fix: no wizard step. Copied, never written.
    bool WizardFixed = false;
    TMURParList* OwnerList = nullptr;
    std::uint8_t ComplexMode = 0;
    // The parameter this one was derived from; it lies before it in the same list.
    TMURPar* ParentPar = nullptr;
    bool AxisParsPending = false;
    bool AxisParsPresent = false;
    std::int32_t Selected = 0;
    // The lists of the table the parameter lies in, and its layer selections (not owned).
    TQORObject* ColList = nullptr;
    TQORObject* LayerList = nullptr;
    TQORObject* RowList = nullptr;
    TMURParSelections* Selections = nullptr;
    std::string WizardHint;       // bilingual
    std::string CaptionQualifier; // bilingual
    // The wizard whose prototype list holds the parameter (not owned).
    TQORObject* Wizard = nullptr;

protected:
    void CopyFrom(const TMURRWObject& source) override;
};

template <class T>
bool TMURParClassOf<T>::HasWizardStep() const
{
    if constexpr (&T::HasWizardStep == &TMURPar::HasWizardStep)
        return IsEditable();
    else
        return T::HasWizardStep();
}

// ---------------------------------------------------------------------------------------
// Sub-parameters and their elements

class TMURSubElem : public TQORObject {
public:
    // The key written in "list".
    virtual std::string GetKey() const = 0;
    // Whether this element directly follows the other (for ranges); false.
    virtual bool IsSuccessorOf(const TMURSubElem& other) const;
    // Writes the element as a block of its own; nothing.
    virtual void WriteDef(std::string& out, int indent) const;
};

class TMURSubElemList : public TQORTypedList<TMURSubElem> {
public:
    TMURSubElemList() : TQORTypedList<TMURSubElem>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMURSubElem* GetElem(int index) const { return Item(index); }
};

class TMURSubPar : public TQORObject {
public:
    // Name default, expanded, a fresh GUID, an empty element list.
    TMURSubPar(TMUBSurvey* survey, TMURParMulti* owner);

    // A copy of the same class: flags, name, owner, GUID, survey and a deep copy of the
    // elements. Every class with fields overrides CopyFrom.
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // A copy with a new GUID.
    std::unique_ptr<TMURSubPar> CreateDuplicate() const;

    virtual std::unique_ptr<TMURSubElem> CreateElem(const std::string& key);
    virtual bool ReadKey(TMUVScanner& scanner);
    virtual bool HasKeyList() const;
    virtual void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode);
    virtual std::string GetElemsText(bool ranges) const;
    virtual void ClearElems();
    virtual int GetTreeElemCount() const;
    virtual std::string GetTreeElemText(int index) const;
    virtual std::unique_ptr<TMURResElemBasic> CreateGroupResElem();
    virtual bool HasElems() const;
    virtual int GetImageIndex() const;
    virtual bool IsSimple() const;
    virtual std::string GetDefaultName() const;
    virtual std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion);
    virtual std::unique_ptr<TMURResElemBasic> CreateElemResElemAt(int index);
    virtual void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey);
    virtual bool IsSplittable() const;
    virtual int GetItemCountEx(bool expansion) const;
    virtual int GetItemCount() const;
    virtual std::string GetItemCaptionEx(int index, bool expansion) const;
    virtual std::string GetItemCaption(int index) const;
    virtual std::string GetRangeFirstText(int index) const;
    virtual std::string GetRangeLastText(int index) const;
    virtual void WriteBody(std::string& out, int indent) const;

    // The name, or GetDefaultName while the name is default.
    std::string GetName() const;
    void SetName(const std::string& name);

    bool NameIsDefault = true;
    bool Expanded = true;
    bool Grouped = false;
    TGUID GUID;
    bool Hidden = false;
    const std::string& Name() const { return Name_; }
    TMURParMulti* Owner = nullptr;
    TMURSubElemList& Elems() const { return *Elems_; }
    TMUBSurvey* Survey() const { return Survey_; }

protected:
    // A new empty sub-parameter of the receiver's class for CreateCopy; each class answers
    // its own.
    virtual std::unique_ptr<TMURSubPar> CreateEmpty() const = 0;
    virtual void CopyFrom(const TMURSubPar& source);

private:
    std::string Name_;
    std::unique_ptr<TMURSubElemList> Elems_;
    TMUBSurvey* Survey_;
};

class TMURSubParList : public TQORTypedList<TMURSubPar> {
public:
    TMURSubParList() : TQORTypedList<TMURSubPar>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMURSubPar* GetSubPar(int index) const { return Item(index); }
    int CountVisible() const;
    // Every sub-parameter whose GUID equals that of an earlier one gets a new GUID.
    void MakeGUIDsUnique();
};

// ---------------------------------------------------------------------------------------
// Multi parameters

class TMURParMulti : public TMURPar {
public:
    explicit TMURParMulti(TMUBSurvey* survey);

    static const TMURParClass& MetaClass();
    const TMURRWObjectClass& ClassType() const override;
    static bool HasComplexForm() { return true; }

    virtual bool UsesElemRanges() const;
    virtual std::string GetSelectedCaption() const;
    virtual void DeleteSubPar(int index);
    virtual std::unique_ptr<TMURSubPar> CreateSubPar(bool random) = 0;
    virtual bool HasSingleSubPar() const;
    virtual bool HasSubParHeadings() const;

    // base + " (n)" with the smallest n from 1 that no sub-parameter has as its name.
    std::string MakeUniqueSubParName(const std::string& base) const;

    TMURSubParList& SubPars() const { return *SubPars_; }

    // Item views.
    TMURItemDims GetItemDims(bool listed, bool groupHeads, bool expansion) const override;
    std::string GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                             bool expansion, bool groupHeads) const override;
    std::unique_ptr<TMURResElemBasic> CreateResElem(TMURItemPos pos, bool listed, bool expansion,
                                                    bool groupHeads) override;
    int GetCount() const override;
    std::string GetItemLabelAt(int index) const override;
    std::unique_ptr<TMURResElemBasic> CreateResElemAt(int index) override;
    std::string GetItemDescription(int format, int index) const override;

    void AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode) override;
    void TreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow) override;
    void TreeNodeExpanding(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow) override;
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    void WriteBody(std::string& out, int indent) const override;
    void AfterReadFromFile() override;
    void BeforeWriteToFile() override;
    void FillRandom() override;
    std::string GetImageList() const override;
    bool IsEmpty() const override;
    bool IsSimple() const override;

protected:
    void CopyFrom(const TMURRWObject& source) override;

private:
    // The sub-parameter and element index of a one-dimensional item (element -1: the
    // heading or whole item); false when the index lies outside.
    bool LocateItem(int index, int& subPar, int& elem) const;
    // The same in the grid enumeration.
    bool LocateGridItem(int x, bool expansion, int& subPar, int& elem) const;
    bool IsWhole(const TMURSubPar& subPar) const;

    std::unique_ptr<TMURSubParList> SubPars_;
};
