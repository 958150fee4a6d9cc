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
#include "datakit/read_helpers.h"
#include "framework/objects.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TMUVScanner;
class TMUZModule;

// Declares the class descriptor of an indicator kind inside its class body; the matching
// QOR_MEDIA_IND_CLASS_IMPL goes into the source file.
#define QOR_MEDIA_IND_CLASS_DECL()                                                            \
public:                                                                                       \
    static const TQORClass& StaticClass();                                                    \
    const TQORClass& GetClass() const override;

#define QOR_MEDIA_IND_CLASS_IMPL(Name, ParentName)                                            \
    const TQORClass& Name::StaticClass()                                                      \
    {                                                                                         \
        static const TQORClass cls(#Name, &ParentName::StaticClass());                        \
        return cls;                                                                           \
    }                                                                                         \
    const TQORClass& Name::GetClass() const { return StaticClass(); }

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

