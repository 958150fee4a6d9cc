#pragma once
// Press indicators: what every press indicator holds besides the common answers (where its
// respondent data lie, the codes and responses it is computed from, its parameter range and
// default parameters), the press catalogue with its fixed identifiers, and the site through
// which the press and its indicators reach the survey. The "indicators" block of the press
// section and the questions an indicator generates for the titles walk the press tree: they
// are declared in datakit/media/press.h and defined in press.cpp.
//
// The kinds differ only in their class-level answers. Each kind has a class descriptor
// (TMUZPressIndClass) holding a row of answers (TMUZPressIndTraits); the virtual operations
// read the row of the object's class, so they never depend on the object.
#include "datakit/media/media_ind.h"
#include "datakit/responses.h"
#include "datakit/storage/recsets.h"
#include "deflang/code_lists.h"
#include "deflang/messages.h"
#include "framework/kernel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TMUVScanner;
class TMUZModule;
class TMUZPressTitle;

// What the press and its indicators ask of the survey.
class TMUZPressSite {
public:
    virtual ~TMUZPressSite() = default;
    // The root module of the survey's question tree; null when the survey has none.
    virtual TMUZModule* GetQuestionRoot() const = 0;
    // The survey's folder with its trailing separator.
    virtual std::string GetDirectory() const = 0;
    // Whether definitions get their extra checks (file existence, distribution data).
    virtual bool GetStrictCheck() const = 0;
    // A new column reference for a column text.
    virtual std::unique_ptr<TMUBRecsetCol> CreateRecsetCol(const std::string& columnText) = 0;
    // A new response list under the parent; null when the survey has no response lists.
    virtual std::unique_ptr<TMUBResponseList> CreateResponseList(TMUZDataObject* parent) = 0;
    // The names of the respondent columns matching the mask; nothing when unknown.
    virtual std::optional<TDynStringArr> GetColumnsMatching(const std::string& mask) const = 0;
};

QOR_MSG_CLASS(TMUZMsgError_DistributionDataInd, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Ten wskaźnik potrzebuje dostępu do danych o dystrybucji (patrz: instrukcja "
              "distributionData).<ENU>This indicator needs access to distribution data (see: "
              "instruction distributionData).");

// The group captions a kind is offered under.
enum class TMUZPressIndGroups : std::uint8_t { Available, Main, Aux, Statements, Plan, ZKDP, MainPlan };

// When a kind's value depends on an edited media-plan cell of another indicator class.
enum class TMUZPressIndDepends : std::uint8_t {
    Never,
    NOIWhenMany,      // a NOI kind, for more than one title or weekday
    CPIOrNOIWhenMany, // a CPI or NOI kind, for more than one title or weekday
    NOI,              // a NOI kind
    NOIOrCPI,         // a NOI or CPI kind
};

// The class-level answers of a press indicator kind.
struct TMUZPressIndTraits {
    bool ByResp = false;
    bool Est = false;
    bool PctCalcs = false;
    bool Means = false;
    bool ShowsPctSign = false;
    bool HasParams = false;
    TMUZPressIndGroups Groups = TMUZPressIndGroups::Available;
    // "<d>" stands for the decimals asked.
    const char* Format = "%1.<d>f";
    bool DefaultIndependentColumns = false;
    bool UsesDays = false;
    bool UsesNOI = false;
    bool GeneratesQuestions = false;
    bool MediaPlanContext = false;
    bool IsContinuous = true;
    bool CanMergeParams = true;
    bool DefaultParams = false;
    bool NeedsDistributionData = false;
    // SetCodeNumericPar gives the range 0 to 100 instead of a copy of the codes.
    bool PercentParamRange = false;
    // CloneForTitle keeps only the weekdays on which the title appears.
    bool TitleDaysOnly = false;
    TMUZPressIndDepends Depends = TMUZPressIndDepends::Never;
    bool InThousands = false;
};

using TMUZPressIndClass = TMUZMediaIndClass<TMUZPressIndTraits>;

class TMUZPressInd : public TMUZMediaInd {
public:
    TMUZPressInd(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id);
    ~TMUZPressInd() override;

    static const TMUZPressIndClass& StaticClass();
    const TQORClass& GetClass() const override;
    // The row of answers of the object's class.
    const TMUZPressIndTraits& Traits() const;

    // The copy by the object's own class: texts, codes, range, mask, IndependentColumns and
    // column references (not the default parameters nor the response list).
    std::unique_ptr<TQORObject> CreateCopy() const override;

    std::string GetContexts() const override;
    bool ByResp() const override { return Traits().ByResp; }
    bool DependsOnInd(const TQORClass& indClass, int titleCount, int dayCount) const override;
    std::string DisplayFormat(int decimals) const override;
    bool Est() const override { return Traits().Est; }
    std::string Groups() const override;
    bool HasParams() const override { return Traits().HasParams; }
    bool IsContinuous() const override { return Traits().IsContinuous; }
    bool Means() const override { return Traits().Means; }
    bool PctCalcs() const override { return Traits().PctCalcs; }
    bool ShowsPctSign() const override { return Traits().ShowsPctSign; }
    bool InThousands() const override { return Traits().InThousands; }
    // Adds the generated questions of the titles under the hook module.
    void InitQuestions(TMUZModule* hookModule, TMUZModule* mediaRoot) override;

    virtual bool DefaultIndependentColumns() const { return Traits().DefaultIndependentColumns; }
    // A copy of the definition object for the title (its own class's copy); null leaves the
    // title out.
    virtual std::unique_ptr<TMUZSimpleDataObject> CloneForTitle(const TMUZPressTitle& title,
                                                                 const TMUZSimpleDataObject& def) const;
    virtual bool CanMergeParams() const { return Traits().CanMergeParams; }
    virtual bool DefaultParams() const { return Traits().DefaultParams; }
    virtual bool NeedsDistributionData() const { return Traits().NeedsDistributionData; }
    // The numeric parameter range from the numeric codes.
    virtual void SetCodeNumericPar();
    virtual bool UsesDays() const { return Traits().UsesDays; }
    virtual bool UsesNOI() const { return Traits().UsesNOI; }

    // The data-column name of the indicator for a title (the response's own mask serves
    // when the indicator's mask has no "*").
    std::string GetColumnName(const std::string& titleID, const TMUZSimpleDataObject* response) const;

    // Reads the rest of an "indicator" block after its "id" statement.
    void ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZPressSite& site);
    // The shared columns from the respondent record set when the mask is set and the
    // columns are not independent; none matching is reported with the mask.
    void CollectColumns(TMUVScanner& scanner, TMUZPressSite& site);

    std::unique_ptr<TMUVCodeList> NumericCodes;
    std::unique_ptr<TMUVCodeList> NumericPar;
    std::string ColumnMask;
    std::unique_ptr<TMUVCodeList> DefaultParamCodes;
    std::uint8_t IndependentColumns = 0;
    std::unique_ptr<TMUBRecsetColList> Columns;
    // Null unless a "responseList" block was read.
    std::unique_ptr<TMUBResponseList> ResponseList;

protected:
    // Sets the fields a new object of the class starts with.
    void InitFromClass(const TMUZPressIndClass& cls);
    void CopyPressIndFrom(const TMUZPressInd& source);
    // A new object of the same class, with the survey and the identifier.
    virtual std::unique_ptr<TMUZPressInd> NewOfSameClass() const;

private:
    void ReadResponseList(TMUVScanner& scanner, const TQORTextPos& pos, TMUZPressSite& site);
    // The own column mask of a response (empty for other objects).
    static std::string ResponseColumnMask(const TMUZSimpleDataObject& response);
    void InitWithoutResponses(TMUZModule& hookModule, TMUZModule& pressRoot);
    void InitWithResponses(TMUZModule& hookModule, TMUZModule& pressRoot);
    // Mirrors the press module into the generated module; false when it handled titles and
    // kept none of them.
    bool FillMirror(TMUZDataObject& target, const TMUZDataObject& pressModule);
};

// Declares a press indicator kind.
#define QOR_PRESS_IND_KIND(Name, Base)                                                        \
    class Name : public Base {                                                                \
    public:                                                                                   \
        Name(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id)           \
            : Base(survey, parent, id)                                                        \
        {                                                                                     \
            InitFromClass(StaticClass());                                                     \
        }                                                                                     \
        static const TMUZPressIndClass& StaticClass();                                        \
        const TQORClass& GetClass() const override { return StaticClass(); }                 \
                                                                                              \
    protected:                                                                                \
        std::unique_ptr<TMUZPressInd> NewOfSameClass() const override                         \
        {                                                                                     \
            return std::make_unique<Name>(Survey(), nullptr, ID);                             \
        }                                                                                     \
    }

QOR_PRESS_IND_KIND(TMUZPressInd_Pct, TMUZPressInd);
QOR_PRESS_IND_KIND(TMUZPressInd_TOM, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_SPO, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_AWA, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_Distrib, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_ER, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_SCR, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_RR, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_PIR, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_LIR, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_Recommendable, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_Adverts, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_Eval, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_Statements, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementA, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementB, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementC, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementD, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementE, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementF, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementG, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementH, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementI, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementJ, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementK, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementL, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementM, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementN, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementO, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_StatementP, TMUZPressInd_Statements);
QOR_PRESS_IND_KIND(TMUZPressInd_POR, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_SOO, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_RDW, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_Numeric, TMUZPressInd_Pct);
QOR_PRESS_IND_KIND(TMUZPressInd_NIR, TMUZPressInd_Numeric);
QOR_PRESS_IND_KIND(TMUZPressInd_NCI, TMUZPressInd_Numeric);
QOR_PRESS_IND_KIND(TMUZPressInd_RPC, TMUZPressInd_Numeric);
QOR_PRESS_IND_KIND(TMUZPressInd_RankInfo, TMUZPressInd_Numeric);
QOR_PRESS_IND_KIND(TMUZPressInd_RankHelpful, TMUZPressInd_Numeric);
QOR_PRESS_IND_KIND(TMUZPressInd_Mean, TMUZPressInd_Numeric);
QOR_PRESS_IND_KIND(TMUZPressInd_MNIR, TMUZPressInd_Mean);
QOR_PRESS_IND_KIND(TMUZPressInd_MNCI, TMUZPressInd_Mean);
QOR_PRESS_IND_KIND(TMUZPressInd_MRPC, TMUZPressInd_Mean);
QOR_PRESS_IND_KIND(TMUZPressInd_MeanRankInfo, TMUZPressInd_Mean);
QOR_PRESS_IND_KIND(TMUZPressInd_MeanRankHelpful, TMUZPressInd_Mean);
QOR_PRESS_IND_KIND(TMUZPressInd_AR, TMUZPressInd_Mean);
QOR_PRESS_IND_KIND(TMUZPressInd_GRP, TMUZPressInd_AR);
QOR_PRESS_IND_KIND(TMUZPressInd_GI, TMUZPressInd_GRP);
QOR_PRESS_IND_KIND(TMUZPressInd_CPPG, TMUZPressInd_GRP);
QOR_PRESS_IND_KIND(TMUZPressInd_CPMG, TMUZPressInd_GRP);
QOR_PRESS_IND_KIND(TMUZPressIndZKDPAR, TMUZPressInd_AR);
QOR_PRESS_IND_KIND(TMUZPressIndZKDPARtoCirculation, TMUZPressIndZKDPAR);
QOR_PRESS_IND_KIND(TMUZPressIndZKDPARtoSales, TMUZPressIndZKDPAR);
QOR_PRESS_IND_KIND(TMUZPressIndZKDP, TMUZPressInd);
QOR_PRESS_IND_KIND(TMUZPressIndZKDPCirculation, TMUZPressIndZKDP);
QOR_PRESS_IND_KIND(TMUZPressindZKDPSales, TMUZPressIndZKDP);
QOR_PRESS_IND_KIND(TMUZPressInd_Inserts, TMUZPressInd);
QOR_PRESS_IND_KIND(TMUZPressInd_CPI, TMUZPressInd_Inserts);
QOR_PRESS_IND_KIND(TMUZPressInd_NOI, TMUZPressInd_Inserts);
QOR_PRESS_IND_KIND(TMUZPressInd_COI, TMUZPressInd_Inserts);
QOR_PRESS_IND_KIND(TMUZPressInd_FDBased, TMUZPressInd);
QOR_PRESS_IND_KIND(TMUZPressInd_FD, TMUZPressInd_FDBased);
QOR_PRESS_IND_KIND(TMUZPressInd_FDPlus, TMUZPressInd_FDBased);
QOR_PRESS_IND_KIND(TMUZPressInd_Reach, TMUZPressInd_FDPlus);
QOR_PRESS_IND_KIND(TMUZPressInd_CPPR, TMUZPressInd_FDPlus);
QOR_PRESS_IND_KIND(TMUZPressInd_CPPER, TMUZPressInd_FDPlus);
QOR_PRESS_IND_KIND(TMUZPressInd_CPMR, TMUZPressInd_FDPlus);
QOR_PRESS_IND_KIND(TMUZPressInd_CPMER, TMUZPressInd_FDPlus);
QOR_PRESS_IND_KIND(TMUZPressInd_AF, TMUZPressInd_FDBased);

// The press catalogue: the 64 press indicators in catalogue order, for the survey.
class TMUZPressIndList : public TMUZMediaIndList {
public:
    explicit TMUZPressIndList(TMUBSurveyBase* survey);
    // An empty list (copies fill it).
    TMUZPressIndList() = default;
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TMUZPressInd* GetPressInd(int index) const;
    // The column name of the first indicator of exactly the class TMUZPressInd_AR for the
    // title; empty when the catalogue holds none.
    std::string GetARColumnName(const std::string& titleID) const;
    // "airdw.", the day keyword, "." and the title identifier.
    static std::string GetDayQuestionID(int weekday, const std::string& titleID);
};
