#pragma once
// Media indicators: the measures the system computes for press titles, radio stations and
// television stations (readership, reach, share, costs per point...). Each medium owns a
// catalogue with one object per indicator; the identifiers are fixed by the system and the
// names come from the medium's "indicators" block.
//
// The answers an indicator gives (format, percent, mean, groups...) depend only on its kind.
// They are virtual operations that read no field, and every kind has a class descriptor
// (StaticClass/GetClass) so that kinds can be compared and tested for descent without an
// object.
#include "datakit/data_objects.h"
#include "datakit/media/media_base.h"
#include "datakit/read_helpers.h"
#include "framework/lang.h"
#include "framework/objects.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TMUVScanner;
class TMUZModule;

// Group captions of the indicator kinds (bilingual; the answers translate them).
inline constexpr const char* MUZIndGroupAvailable = "<PLK>Dostępne<ENU>Available";
inline constexpr const char* MUZIndGroupMain = "<PLK>Główne<ENU>Main";
inline constexpr const char* MUZIndGroupAux = "<PLK>Dodatkowe<ENU>Auxiliary";
inline constexpr const char* MUZIndGroupStatements = "<PLK>Stwierdzenia<ENU>Statements";
inline constexpr const char* MUZIndGroupMediaPlan = "Media-plan";
inline constexpr const char* MUZIndGroupZKDP = "ZKDP";

// Contexts in which indicators may be used.
inline constexpr const char* MUZIndContextGeneral = "general";
inline constexpr const char* MUZIndContextPressMediaPlan = "press.media.plan";
inline constexpr const char* MUZIndContextRadioMediaPlan = "radio.media.plan";

class TMUZMediaInd : public TMUZSimpleDataObject {
public:
    // The data object for the survey and parent (catalogues pass none), with the identifier.
    TMUZMediaInd(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id);

    // The descriptor of the base class; kinds override GetClass.
    static const TQORClass& StaticClass();
    virtual const TQORClass& GetClass() const;

    // Comma-separated contexts in which the indicator may be used: "general".
    virtual std::string GetContexts() const;
    // The indicator is a share of respondents.
    virtual bool ByResp() const = 0;
    // Whether the value changes when a media-plan cell of the indicator class is edited, for
    // a cell with that many titles and weekdays: false.
    virtual bool DependsOnInd(const TQORClass& indClass, int titleCount, int dayCount) const;
    // printf-style format of the values: "%1.<decimals>f".
    virtual std::string DisplayFormat(int decimals) const;
    // Population estimates are available.
    virtual bool Est() const = 0;
    // Comma-separated translated captions of the groups the indicator is offered under.
    virtual std::string Groups() const;
    virtual bool HasParams() const;
    virtual bool IsContinuous() const;
    // Adds the indicator's generated modules and questions; nothing here.
    virtual void InitQuestions(TMUZModule* hookModule, TMUZModule* mediaRoot);
    virtual bool Means() const;
    // Values are fractions shown as percentages.
    virtual bool PctCalcs() const = 0;
    // Values are shown with a percent sign: PctCalcs.
    virtual bool ShowsPctSign() const;
    // Values are shown divided by 1000: false.
    virtual bool InThousands() const;
};

// The class-level answers every indicator family whose kinds differ only in their answers
// gives (TMUZTraitsMediaInd reads them); a family's row of answers derives from it.
struct TMUZMediaIndTraits {
    bool ByResp = false;
    bool Est = false;
    bool PctCalcs = false;
    bool Means = false;
};

// The base of an indicator family whose kinds differ only in their row of class-level
// answers (TTraits, a TMUZMediaIndTraits): the family's class descriptor (named FamilyName,
// with the default row), the row of the object's class, the answers read from it, the
// "Main" group and copies by the object's own class. The kinds are declared with
// QOR_MEDIA_IND_KIND and their descriptors defined with QOR_MEDIA_IND_KIND_CLASS.
template <class TTraits, const char* FamilyName>
class TMUZTraitsMediaInd : public TMUZMediaInd {
public:
    using TClass = TMUZMediaIndClass<TTraits>;
    using TFamilyBase = TMUZTraitsMediaInd;

    static const TClass& StaticClass()
    {
        static const TClass cls(FamilyName, &TMUZMediaInd::StaticClass(), TTraits{});
        return cls;
    }
    const TQORClass& GetClass() const override { return StaticClass(); }
    // The row of answers of the object's class (every kind's descriptor is a TClass).
    const TTraits& Traits() const { return static_cast<const TClass&>(GetClass()).Traits; }

    // A copy of the object's own class with its texts.
    std::unique_ptr<TQORObject> CreateCopy() const override
    {
        std::unique_ptr<TMUZTraitsMediaInd> copy = NewOfSameClass();
        copy->CopyContentFrom(*this);
        return copy;
    }

    bool ByResp() const override { return Traits().ByResp; }
    bool Est() const override { return Traits().Est; }
    // The translated "Main".
    std::string Groups() const override { return Tr(MUZIndGroupMain); }
    bool Means() const override { return Traits().Means; }
    bool PctCalcs() const override { return Traits().PctCalcs; }

protected:
    // Only the kinds are created.
    using TMUZMediaInd::TMUZMediaInd;
    // A new object of the same class, with the survey and the identifier.
    virtual std::unique_ptr<TMUZTraitsMediaInd> NewOfSameClass() const = 0;
};

// Declares the indicator kind Name below Base, a family base or one of its kinds.
#define QOR_MEDIA_IND_KIND(Name, Base)                                                        \
    class Name : public Base {                                                                \
    public:                                                                                   \
        Name(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id)           \
            : Base(survey, parent, id)                                                        \
        {                                                                                     \
        }                                                                                     \
        static const TClass& StaticClass();                                                   \
        const TQORClass& GetClass() const override { return StaticClass(); }                 \
                                                                                              \
    protected:                                                                                \
        std::unique_ptr<TFamilyBase> NewOfSameClass() const override                          \
        {                                                                                     \
            return std::make_unique<Name>(Survey(), nullptr, ID);                             \
        }                                                                                     \
    }

// Defines the descriptor of the kind Name, below Base, with its row of answers.
#define QOR_MEDIA_IND_KIND_CLASS(Name, Base, Traits)                                          \
    const Name::TClass& Name::StaticClass()                                                   \
    {                                                                                         \
        static const TClass cls(#Name, &Base::StaticClass(), Traits);                         \
        return cls;                                                                           \
    }

// The indicator catalogue of a medium, in catalogue order; owns its indicators.
class TMUZMediaIndList : public TQORTypedList<TMUZMediaInd> {
public:
    TMUZMediaIndList() : TQORTypedList<TMUZMediaInd>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // The indicator at the index; EQORException when there is no indicator there.
    TMUZMediaInd* GetItem(int index) const;
    // The first indicator of exactly the class (descendants do not count); null when none.
    TMUZMediaInd* FindByClass(const TQORClass& cls) const;
    // The first indicator whose identifier equals the text exactly; null when none.
    TMUZMediaInd* FindByID(const std::string& id) const;
    // The first indicator whose identifier equals the text ignoring case; null when none.
    TMUZMediaInd* FindByIDIgnoreCase(const std::string& id) const;
    // Removes and frees, from the last to the first, every indicator whose identifier is
    // not among the accepted ones (compared ignoring case).
    void RemoveUnaccepted(const std::vector<std::string>& accepted);
};

// A catalogue whose indicators all belong to the family TInd. TSelf is the catalogue's own
// class, whose default constructor makes the empty list a copy starts from.
template <class TInd, class TSelf>
class TMUZMediaIndListOf : public TMUZMediaIndList {
public:
    // A list of copies of the indicators, of the catalogue's own class.
    std::unique_ptr<TQORObject> CreateCopy() const override
    {
        auto copy = std::unique_ptr<TSelf>(new TSelf());
        copy->SetOwnsObjects(OwnsObjects());
        copy->CopyItemsFrom(*this);
        return copy;
    }

    // The indicator at the index; EQORException when there is none or it is of another kind.
    TInd* GetItem(int index) const
    {
        return MUZItemOfKind<TInd>(TMUZMediaIndList::GetItem(index));
    }
};

// Reads the body of an "indicators" block (the scanner stands after "def indicators"):
// each "def indicator" block is handed to readOne, which answers the accepted identifier or
// nothing; at "end" the indicators not accepted are removed from the catalogue. Anything
// else is an unknown key; the end of the text is fatal.
using TMUZReadOneIndicator =
    std::function<std::optional<std::string>(TMUVScanner& scanner, const TQORTextPos& defPos)>;
void ReadIndicatorsBlock(TMUZMediaIndList& list, TMUVScanner& scanner,
                         const TMUZReadOneIndicator& readOne);

// The "indicators" block of the television and radio sections: "id" first, then "name",
// "nick" and "info".
void ReadMediaIndicators(TMUBSurveyBase* survey, TMUZMediaIndList& list, TMUVScanner& scanner,
                         const TQORTextPos& pos);

// Installs the statistic kinds' query of media-indicator answers. Called at start-up.
void InstallMediaIndStatQuery();

