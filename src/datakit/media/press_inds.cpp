/*
 * Defines the catalogue of press indicators: what sets one kind apart from another, how an
 * indicator reads its settings, and how it finds its data columns. The kinds differ mainly in a
 * table of traits held by a static class descriptor; the shared methods ask for the traits of the
 * object's own class and act on them. The list's constructor creates the entries under fixed
 * identifiers, and a definition then fills them through ReadBody. Shared columns named by a mask
 * are resolved afterwards, in CollectColumns, while names for single titles are worked out on
 * demand from the same mask.
 */
#include "datakit/media/press_inds.h"

#include "datakit/datakit_messages.h"
#include "datakit/media/media_base.h"
#include "datakit/storage/recsets.h"
#include "datakit/responses.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/weekdays.h"

namespace {

using G = TMUZPressIndGroups;
using D = TMUZPressIndDepends;

// Shares of respondents, with generated questions.
constexpr TMUZPressIndTraits RespPct(G groups, bool hasParams, bool independent)
{
    // Starts from the default traits and sets what all these kinds share. Without
    // GeneratesQuestions, InitQuestions would pass the indicator over.
    TMUZPressIndTraits t;
    t.ByResp = t.Est = t.PctCalcs = t.ShowsPctSign = true;
    t.HasParams = hasParams;
    t.Groups = groups;
    t.DefaultIndependentColumns = independent;
    t.GeneratesQuestions = true;
    return t;
}

// A share by weekday. TitleDaysOnly makes CloneForTitle leave out the entries for days on which a
// title does not appear.
constexpr TMUZPressIndTraits RDW()
{
    TMUZPressIndTraits t = RespPct(G::Main, true, true);
    t.UsesDays = true;
    t.TitleDaysOnly = true;
    return t;
}

// Means of numeric answers.
constexpr TMUZPressIndTraits MeanOfNumbers()
{
    // GeneratesQuestions is not set here, so these means add nothing to the question tree, unlike
    // the shares built on the same kind of answers.
    TMUZPressIndTraits t;
    t.Means = true;
    t.Groups = G::Aux;
    t.DefaultIndependentColumns = true;
    return t;
}

// The indicators that depend on the publication days and the insertions of a media plan.
constexpr TMUZPressIndTraits PlanMeans(G groups, const char* format, D depends)
{
    // The base for several builders below, which call it and then override single traits. A "<d>"
    // in the format is the place where DisplayFormat puts the number of decimals.
    TMUZPressIndTraits t;
    t.Means = true;
    t.Groups = groups;
    t.Format = format;
    t.DefaultIndependentColumns = t.UsesDays = t.UsesNOI = true;
    t.MediaPlanContext = true;
    t.Depends = depends;
    return t;
}

constexpr TMUZPressIndTraits AR()
{
    // Takes the plan settings but withdraws the media plan context, so GetContexts names just the
    // general one. It is also the one builder on top of PlanMeans that generates questions.
    TMUZPressIndTraits t = PlanMeans(G::MainPlan, "%1.<d>f", D::NOIWhenMany);
    t.Est = t.PctCalcs = t.ShowsPctSign = true;
    t.GeneratesQuestions = true;
    t.MediaPlanContext = false;
    return t;
}

constexpr TMUZPressIndTraits GRP()
{
    // Built from PlanMeans and not from AR(), although the class derives from TMUZPressInd_AR. The
    // settings that AR() adds, such as generating questions, do not carry over.
    TMUZPressIndTraits t = PlanMeans(G::Plan, "%1.<d>f", D::NOI);
    t.Est = t.PctCalcs = true;
    return t;
}

constexpr TMUZPressIndTraits GI()
{
    // The format has no "<d>", so the number of decimals asked for has no effect on this
    // indicator.
    TMUZPressIndTraits t = PlanMeans(G::Plan, "%1.0n", D::NOI);
    t.Est = true;
    t.InThousands = true;
    return t;
}

constexpr TMUZPressIndTraits ARToDistribution()
{
    // NeedsDistributionData makes ReadPressIndicators refuse the indicator under the strict check
    // unless the press has switched distribution data on.
    TMUZPressIndTraits t = PlanMeans(G::ZKDP, "%1.<d>n", D::NOIWhenMany);
    t.Est = true;
    t.MediaPlanContext = false;
    t.NeedsDistributionData = true;
    return t;
}

constexpr TMUZPressIndTraits Distribution()
{
    TMUZPressIndTraits t;
    t.Groups = G::ZKDP;
    t.Format = "%1.0n";
    t.NeedsDistributionData = true;
    return t;
}

// Insertions: costs and numbers of insertions.
constexpr TMUZPressIndTraits Inserts(const char* format, D depends, bool continuous)
{
    // Neither a mean nor a share: none of those traits is set. The columns stay shared by default,
    // too, unlike in the other plan builders.
    TMUZPressIndTraits t;
    t.Groups = G::Plan;
    t.Format = format;
    t.UsesDays = true;
    t.MediaPlanContext = true;
    t.Depends = depends;
    t.IsContinuous = continuous;
    return t;
}

// The frequency-distribution family.
constexpr TMUZPressIndTraits FDBased(const char* format, D depends)
{
    // PercentParamRange makes SetCodeNumericPar offer the range 0 to 100 as parameter values,
    // whatever codes were read.
    TMUZPressIndTraits t;
    t.Groups = G::Plan;
    t.Format = format;
    t.DefaultIndependentColumns = t.UsesDays = true;
    t.MediaPlanContext = true;
    t.Depends = depends;
    t.PercentParamRange = true;
    return t;
}

constexpr TMUZPressIndTraits FD(bool canMerge)
{
    // The argument is the one difference between the two kinds built directly from this: "fd" may
    // merge parameters, "fdplus" may not.
    TMUZPressIndTraits t = FDBased("%1.<d>f", D::NOI);
    t.Est = t.PctCalcs = t.ShowsPctSign = t.HasParams = true;
    t.CanMergeParams = canMerge;
    return t;
}

constexpr TMUZPressIndTraits Reach()
{
    // The same as "fdplus" but with the parameter fixed: HasParams goes off, and DefaultParams
    // makes InitFromClass supply the single code 1.
    TMUZPressIndTraits t = FD(false);
    t.HasParams = false;
    t.DefaultParams = true;
    return t;
}

constexpr TMUZPressIndTraits AF()
{
    // A mean has no percentage as parameter, so the range set by FDBased is withdrawn and
    // SetCodeNumericPar falls back on the codes themselves.
    TMUZPressIndTraits t = FDBased("%1.<d>f", D::NOI);
    t.Means = true;
    t.PercentParamRange = false;
    return t;
}

// Costs per point or per thousand of reach (cppr, cpmr) or effective reach (cpper, cpmer).
constexpr TMUZPressIndTraits CostOfReach(bool effective)
{
    // One of HasParams and DefaultParams is on, not both. For plain reach the parameter is the
    // fixed code 1; for effective reach it is left open.
    TMUZPressIndTraits t = FDBased("%1.2n", D::NOIOrCPI);
    t.CanMergeParams = false;
    t.HasParams = effective;
    t.DefaultParams = !effective;
    return t;
}

// For classes that serve as common bases. None of them is created by the catalogue's constructor.
constexpr TMUZPressIndTraits Neutral{};

// The name of the class that a kind of the catalogue has, with its identifiers, in order.
template <class T>
std::unique_ptr<TMUZPressInd> Make(TMUBSurveyBase* survey, const char* id)
{
    return std::make_unique<T>(survey, nullptr, id);
}

// An indicator in two groups gets both captions joined by a comma, as with MainPlan.
std::string GroupCaption(G groups)
{
    switch (groups) {
    case G::Main: return Tr(MUZIndGroupMain);
    case G::Aux: return Tr(MUZIndGroupAux);
    case G::Statements: return Tr(MUZIndGroupStatements);
    case G::Plan: return MUZIndGroupMediaPlan;
    case G::ZKDP: return MUZIndGroupZKDP;
    case G::MainPlan: return Tr(MUZIndGroupMain) + "," + MUZIndGroupMediaPlan;
    // Leaves the switch so that the function ends in a return whatever value comes in.
    case G::Available: break;
    }
    return Tr(MUZIndGroupAvailable);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Class descriptors

#define QOR_PRESS_IND_CLASS_IMPL(Name, Base, TraitsExpr)                                      \
    const TMUZPressIndClass& Name::StaticClass()                                              \
    {                                                                                         \
        static const TMUZPressIndClass cls(#Name, &Base::StaticClass(), TraitsExpr);          \
        return cls;                                                                           \
    }

// The descriptor is created on the first call. Its initialiser calls the base's StaticClass, so a
// base descriptor exists before those derived from it, whatever the order of static
// initialisation.
const TMUZPressIndClass& TMUZPressInd::StaticClass()
{
    static const TMUZPressIndClass cls("TMUZPressInd", &TMUZMediaInd::StaticClass(), Neutral);
    return cls;
}

// One line per class: name, base, traits. The base given here has to agree with the C++ base
// class, because DependsOnInd goes by these descriptors. Commas inside the parentheses of a
// builder call do not split the macro's arguments, so a call with several arguments can be passed
// as one.
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Pct, TMUZPressInd, Neutral)
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_TOM, TMUZPressInd_Pct, RespPct(G::Main, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_SPO, TMUZPressInd_Pct, RespPct(G::Main, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_AWA, TMUZPressInd_Pct, RespPct(G::Main, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Distrib, TMUZPressInd_Pct, RespPct(G::Aux, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_ER, TMUZPressInd_Pct, RespPct(G::Main, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_SCR, TMUZPressInd_Pct, RespPct(G::Main, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_RR, TMUZPressInd_Pct, RespPct(G::Main, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_PIR, TMUZPressInd_Pct, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_LIR, TMUZPressInd_Pct, RespPct(G::Main, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Recommendable, TMUZPressInd_Pct,
                         RespPct(G::Aux, false, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Adverts, TMUZPressInd_Pct, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Eval, TMUZPressInd_Pct, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Statements, TMUZPressInd_Pct, Neutral)
#define QOR_PRESS_STATEMENT_IMPL(Letter)                                                      \
    QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Statement##Letter, TMUZPressInd_Statements,         \
                             RespPct(G::Statements, true, true))
QOR_PRESS_STATEMENT_IMPL(A)
QOR_PRESS_STATEMENT_IMPL(B)
QOR_PRESS_STATEMENT_IMPL(C)
QOR_PRESS_STATEMENT_IMPL(D)
QOR_PRESS_STATEMENT_IMPL(E)
QOR_PRESS_STATEMENT_IMPL(F)
QOR_PRESS_STATEMENT_IMPL(G)
QOR_PRESS_STATEMENT_IMPL(H)
QOR_PRESS_STATEMENT_IMPL(I)
QOR_PRESS_STATEMENT_IMPL(J)
QOR_PRESS_STATEMENT_IMPL(K)
QOR_PRESS_STATEMENT_IMPL(L)
QOR_PRESS_STATEMENT_IMPL(M)
QOR_PRESS_STATEMENT_IMPL(N)
QOR_PRESS_STATEMENT_IMPL(O)
QOR_PRESS_STATEMENT_IMPL(P)
#undef QOR_PRESS_STATEMENT_IMPL
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_POR, TMUZPressInd_Pct, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_SOO, TMUZPressInd_Pct, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_RDW, TMUZPressInd_Pct, RDW())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Numeric, TMUZPressInd_Pct, Neutral)
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_NIR, TMUZPressInd_Numeric, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_NCI, TMUZPressInd_Numeric, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_RPC, TMUZPressInd_Numeric, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_RankInfo, TMUZPressInd_Numeric, RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_RankHelpful, TMUZPressInd_Numeric,
                         RespPct(G::Aux, true, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Mean, TMUZPressInd_Numeric, Neutral)
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_MNIR, TMUZPressInd_Mean, MeanOfNumbers())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_MNCI, TMUZPressInd_Mean, MeanOfNumbers())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_MRPC, TMUZPressInd_Mean, MeanOfNumbers())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_MeanRankInfo, TMUZPressInd_Mean, MeanOfNumbers())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_MeanRankHelpful, TMUZPressInd_Mean, MeanOfNumbers())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_AR, TMUZPressInd_Mean, AR())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_GRP, TMUZPressInd_AR, GRP())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_GI, TMUZPressInd_GRP, GI())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_CPPG, TMUZPressInd_GRP,
                         PlanMeans(G::Plan, "%1.2n", D::NOIOrCPI))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_CPMG, TMUZPressInd_GRP,
                         PlanMeans(G::Plan, "%1.2n", D::NOIOrCPI))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressIndZKDPAR, TMUZPressInd_AR, Neutral)
QOR_PRESS_IND_CLASS_IMPL(TMUZPressIndZKDPARtoCirculation, TMUZPressIndZKDPAR, ARToDistribution())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressIndZKDPARtoSales, TMUZPressIndZKDPAR, ARToDistribution())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressIndZKDP, TMUZPressInd, Neutral)
QOR_PRESS_IND_CLASS_IMPL(TMUZPressIndZKDPCirculation, TMUZPressIndZKDP, Distribution())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressindZKDPSales, TMUZPressIndZKDP, Distribution())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Inserts, TMUZPressInd, Neutral)
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_CPI, TMUZPressInd_Inserts,
                         Inserts("%1.2n", D::CPIOrNOIWhenMany, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_NOI, TMUZPressInd_Inserts, Inserts("%1.0f", D::NOI, false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_COI, TMUZPressInd_Inserts,
                         Inserts("%1.2n", D::NOIOrCPI, true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_FDBased, TMUZPressInd, Neutral)
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_FD, TMUZPressInd_FDBased, FD(true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_FDPlus, TMUZPressInd_FDBased, FD(false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_Reach, TMUZPressInd_FDPlus, Reach())
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_CPPR, TMUZPressInd_FDPlus, CostOfReach(false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_CPPER, TMUZPressInd_FDPlus, CostOfReach(true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_CPMR, TMUZPressInd_FDPlus, CostOfReach(false))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_CPMER, TMUZPressInd_FDPlus, CostOfReach(true))
QOR_PRESS_IND_CLASS_IMPL(TMUZPressInd_AF, TMUZPressInd_FDBased, AF())

// ---------------------------------------------------------------------------------------
// TMUZPressInd

TMUZPressInd::TMUZPressInd(TMUBSurveyBase* survey, TMUZDataObject* parent, const std::string& id)
    : TMUZMediaInd(survey, parent, id)
{
    // A virtual GetClass call would still reach this class's version during construction, so the
    // descriptor is named outright. The defaults of a derived class take another InitFromClass
    // call with its own descriptor.
    InitFromClass(StaticClass());
}

TMUZPressInd::~TMUZPressInd()
{
    NumericPar.reset();
    NumericCodes.reset();
    DefaultParamCodes.reset();
    Columns.reset();
    ResponseList.reset();
}

const TQORClass& TMUZPressInd::GetClass() const { return StaticClass(); }

// The cast requires every override of GetClass to answer a TMUZPressIndClass. The traits are those
// of the object's real class, even when asked through a base pointer.
const TMUZPressIndTraits& TMUZPressInd::Traits() const
{
    return static_cast<const TMUZPressIndClass&>(GetClass()).Traits;
}

// Can be called again with another descriptor: the flag is overwritten and the old codes are
// dropped first, so nothing remains of the earlier class. Kinds with default parameters get a list
// with the one code 1.
void TMUZPressInd::InitFromClass(const TMUZPressIndClass& cls)
{
    IndependentColumns = cls.Traits.DefaultIndependentColumns ? 1 : 0;
    DefaultParamCodes.reset();
    if (cls.Traits.DefaultParams) {
        DefaultParamCodes = std::make_unique<TMUVCodeList>();
        DefaultParamCodes->AddNew(std::make_unique<TMUVCodeSingle>(1));
    }
}

// Decides the class of what CreateCopy returns. This version makes a plain TMUZPressInd with
// neutral traits, so a derived class has to supply its own to keep its kind when copied.
std::unique_ptr<TMUZPressInd> TMUZPressInd::NewOfSameClass() const
{
    return std::make_unique<TMUZPressInd>(Survey(), nullptr, ID);
}

std::unique_ptr<TQORObject> TMUZPressInd::CreateCopy() const
{
    std::unique_ptr<TMUZPressInd> copy = NewOfSameClass();
    copy->CopyPressIndFrom(*this);
    return copy;
}

// Codes and columns are copied in depth, so that the two indicators can be changed or destroyed
// independently. Default parameter codes are not copied here, as they come from the class when the
// new object is made.
void TMUZPressInd::CopyPressIndFrom(const TMUZPressInd& source)
{
    CopyContentFrom(source);
    NumericCodes = source.NumericCodes ? CopyObject(*source.NumericCodes) : nullptr;
    NumericPar = source.NumericPar ? CopyObject(*source.NumericPar) : nullptr;
    // Parameter values missing in the source are derived from the codes, by the same rule as after
    // reading.
    if (NumericCodes && !NumericPar)
        SetCodeNumericPar();
    ColumnMask = source.ColumnMask;
    IndependentColumns = source.IndependentColumns;
    Columns = source.Columns ? CopyObject(*source.Columns) : nullptr;
}

std::string TMUZPressInd::GetContexts() const
{
    std::string contexts = MUZIndContextGeneral;
    // The contexts form one string separated by commas, with the general one always first.
    if (Traits().MediaPlanContext)
        contexts += std::string(",") + MUZIndContextPressMediaPlan;
    return contexts;
}

// Tells whether this indicator needs the given one to be worked out. With one title on one day,
// "ar" does not need "noi"; with two titles, or one title on two days, it does. Classes derived
// from the number or cost of insertions count as well.
bool TMUZPressInd::DependsOnInd(const TQORClass& indClass, int titleCount, int dayCount) const
{
    const bool noi = indClass.InheritsFrom(&TMUZPressInd_NOI::StaticClass());
    const bool cpi = indClass.InheritsFrom(&TMUZPressInd_CPI::StaticClass());
    const bool many = titleCount > 1 || dayCount > 1;
    switch (Traits().Depends) {
    case D::NOIWhenMany: return many && noi;
    case D::CPIOrNOIWhenMany: return many && (cpi || noi);
    case D::NOI: return noi;
    case D::NOIOrCPI: return noi || cpi;
    // Leaves the switch for the common answer false.
    case D::Never: break;
    }
    return false;
}

// With 2 decimals "%1.<d>f" becomes "%1.2f", while "%1.2n" comes back unchanged whatever number is
// passed.
std::string TMUZPressInd::DisplayFormat(int decimals) const
{
    std::string format = Traits().Format;
    const std::string::size_type at = format.find("<d>");
    if (at != std::string::npos)
        format.replace(at, 3, IntToStr(decimals));
    return format;
}

std::string TMUZPressInd::Groups() const { return GroupCaption(Traits().Groups); }

// Derives the parameter values from the numeric codes, so it has to run after these are set. For
// percentage kinds the codes only decide whether there is a range at all; without codes or
// parameters the earlier value stays. The other kinds get a copy of the codes, or null.
void TMUZPressInd::SetCodeNumericPar()
{
    if (Traits().PercentParamRange) {
        if (HasParams() && NumericCodes) {
            NumericPar = std::make_unique<TMUVCodeList>();
            NumericPar->AddNew(std::make_unique<TMUVCodeRange>(0, 100));
        }
        return;
    }
    NumericPar = NumericCodes ? CopyObject(*NumericCodes) : nullptr;
}

// The title's identifier takes the place of the star: "ar_*" with "daily" gives "ar_daily".
// Without a star it is appended, so "ar" gives "ardaily". Pass null for the response to use the
// indicator's mask alone.
std::string TMUZPressInd::GetColumnName(const std::string& titleID,
                                        const TMUZSimpleDataObject* response) const
{
    std::string mask = ColumnMask;
    // A star in the indicator's mask takes precedence. Only without one can the response's own
    // mask step in, so that "r1_*" gives "r1_daily" for that response.
    if (mask.find('*') == std::string::npos && response) {
        const std::string own = ResponseColumnMask(*response);
        if (!own.empty())
            mask = own;
    }
    const std::string::size_type star = mask.find('*');
    if (star == std::string::npos)
        return mask + titleID;
    // Replaces the first star only; a second one would stay in the name.
    mask.replace(star, 1, titleID);
    return mask;
}

void TMUZPressInd::CollectColumns(TMUVScanner& scanner, TMUZPressSite& site)
{
    // Columns of the "column" and "columnList" keys are kept when there is no mask. With
    // independent columns the names depend on the title, so there is nothing to collect in
    // advance.
    if (IndependentColumns || ColumnMask.empty())
        return;
    // From here on the mask wins: columns read by name are replaced, even if nothing matches it.
    Columns = std::make_unique<TMUBRecsetColList>(Survey());
    const std::optional<TDynStringArr> names = site.GetColumnsMatching(ColumnMask);
    // No answer from the site and an empty answer end the same way, with the message below. Names
    // for which no column can be made are left out.
    if (names)
        for (const std::string& name : *names)
            if (std::unique_ptr<TMUBRecsetCol> col = site.CreateRecsetCol(name))
                Columns->AddNew(std::move(col));
    // The list stays in place though empty. The message carries the mask because the scanner may
    // by now stand far behind the definition it came from.
    if (Columns->Empty())
        scanner.AddMsgFmtAt(TMUBError_ColNotFoundInAll, MUZStartOfLastToken(scanner), {ColumnMask});
}

// Expects the "id" key to have been consumed, since that key chose this object. Keys may come in
// any order, and for a repeated key the last readable value holds. A key whose value cannot be
// read leaves the earlier setting, or the default of the class, in place.
void TMUZPressInd::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZPressSite& site)
{
    (void)pos;
    for (;;) {
        const TQORToken* token = scanner.Token();
        if (MUZAtEndOfText(scanner)) {
            scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, token->StartPos());
            return;
        }
        // Declared inside the loop, so no text from an earlier key can be taken for the value of
        // this one.
        std::string s;
        if (token->IsA(TMUVTokenDefEnd)) {
            MUZReadBlockEnd(scanner);
            return;
        }
        if (token->IsA(TMUVTokenDefStart)) {
            // Kept because SkipDefStart moves the scanner, and ReadResponseList needs the start of
            // the definition if it has to skip it.
            const TQORTextPos defPos = token->StartPos();
            if (scanner.SkipDefStart("responseList")) {
                ReadResponseList(scanner, defPos, site);
            } else {
                MUZSkipUnexpectedBlock(scanner);
            }
        } else if (MUZReadObjectTexts(scanner, *this)) {
            // "name", "nick" or "info" was read.
        } else if (MUZKeyStandsHere(scanner, "column")) {
            if (scanner.ReadIdentifier("column", s)) {
                // Replaces the whole list, so "column" and "columnList" do not add up: whichever
                // comes last counts. If no column can be made for the name, an empty list is set.
                auto cols = std::make_unique<TMUBRecsetColList>(Survey());
                if (std::unique_ptr<TMUBRecsetCol> col = site.CreateRecsetCol(s))
                    cols->AddNew(std::move(col));
                Columns = std::move(cols);
            }
        } else if (MUZKeyStandsHere(scanner, "columnList")) {
            std::unique_ptr<TMUVTextList> ids;
            if (scanner.ReadIdentifierList("columnList", ids) && ids) {
                // The new list is filled completely before it takes the place of the old one.
                auto cols = std::make_unique<TMUBRecsetColList>(Survey());
                for (int i = 0; i < ids->Count(); ++i)
                    if (std::unique_ptr<TMUBRecsetCol> col = site.CreateRecsetCol(ids->GetItem(i)->Text()))
                        cols->AddNew(std::move(col));
                Columns = std::move(cols);
            }
        } else if (MUZKeyStandsHere(scanner, "columnPrefix")) {
            // A prefix is short for a mask with the star at the end: "ar_" is stored as "ar_*".
            // Both keys write the same field, so the later one counts.
            if (scanner.ReadIdentifier("columnPrefix", s))
                ColumnMask = s + "*";
        } else if (MUZKeyStandsHere(scanner, "columnMask")) {
            if (scanner.ReadString("columnMask", s, false, true))
                ColumnMask = s;
        } else if (MUZKeyStandsHere(scanner, "independentColumns")) {
            bool flag = IndependentColumns != 0;
            if (scanner.ReadBoolean("independentColumns", flag))
                IndependentColumns = flag ? 1 : 0;
        } else if (MUZKeyStandsHere(scanner, "numeric")) {
            if (scanner.ReadKeyAssign("numeric")) {
                auto codes = std::make_unique<TMUVCodeList>();
                // Reads up to the separator into a new list, so repeated "numeric" keys replace
                // the codes instead of joining them.
                ReadCodeList(*codes, scanner, &TMUVTokenInstrSep);
                NumericCodes = std::move(codes);
                // The parameter values depend on the codes and would otherwise still reflect the
                // former ones.
                SetCodeNumericPar();
            }
        } else {
            scanner.AddMsgAt(TMUVMsgError_UnknownKey, token->StartPos());
            scanner.SkipStatement(true);
        }
    }
}

// ---------------------------------------------------------------------------------------
// TMUZPressIndList

TMUZPressIndList::TMUZPressIndList(TMUBSurveyBase* survey)
{
    auto add = [&](std::unique_ptr<TMUZPressInd> ind) { AddNew(std::move(ind)); };
    // The order here is the catalogue order, in which columns are collected and questions are
    // added to the hook module. Moving an entry can therefore move its questions.
    add(Make<TMUZPressInd_TOM>(survey, "tom"));
    add(Make<TMUZPressInd_SPO>(survey, "spo"));
    add(Make<TMUZPressInd_AWA>(survey, "awa"));
    add(Make<TMUZPressInd_Distrib>(survey, "distrib"));
    add(Make<TMUZPressInd_ER>(survey, "er"));
    // Two identifiers may share a class, as here and with "ar" and "air". They are separate
    // objects, each with its own columns and codes, so configuring one leaves the other alone.
    add(Make<TMUZPressInd_SCR>(survey, "csr"));
    add(Make<TMUZPressInd_SCR>(survey, "scr"));
    add(Make<TMUZPressInd_RR>(survey, "rr"));
    add(Make<TMUZPressInd_NIR>(survey, "nir"));
    add(Make<TMUZPressInd_MNIR>(survey, "mnir"));
    add(Make<TMUZPressInd_AR>(survey, "ar"));
    add(Make<TMUZPressInd_AR>(survey, "air"));
    add(Make<TMUZPressInd_CPPG>(survey, "cppg"));
    add(Make<TMUZPressInd_CPPG>(survey, "cpp"));
    add(Make<TMUZPressInd_CPPR>(survey, "cppr"));
    add(Make<TMUZPressInd_CPPER>(survey, "cpper"));
    add(Make<TMUZPressInd_CPMG>(survey, "cpmg"));
    add(Make<TMUZPressInd_CPMR>(survey, "cpmr"));
    add(Make<TMUZPressInd_CPMER>(survey, "cpmer"));
    add(Make<TMUZPressInd_CPI>(survey, "cpi"));
    add(Make<TMUZPressInd_COI>(survey, "coi"));
    add(Make<TMUZPressInd_NOI>(survey, "noi"));
    add(Make<TMUZPressInd_FD>(survey, "fd"));
    add(Make<TMUZPressInd_FDPlus>(survey, "fdplus"));
    add(Make<TMUZPressInd_Reach>(survey, "reach"));
    add(Make<TMUZPressInd_AF>(survey, "af"));
    add(Make<TMUZPressInd_GRP>(survey, "grp"));
    add(Make<TMUZPressInd_GI>(survey, "gi"));
    add(Make<TMUZPressInd_PIR>(survey, "pir"));
    add(Make<TMUZPressInd_LIR>(survey, "lir"));
    add(Make<TMUZPressInd_NCI>(survey, "nci"));
    add(Make<TMUZPressInd_MNCI>(survey, "mnci"));
    add(Make<TMUZPressInd_RPC>(survey, "rpc"));
    add(Make<TMUZPressInd_MRPC>(survey, "mrpc"));
    add(Make<TMUZPressInd_RankInfo>(survey, "rankinfo"));
    add(Make<TMUZPressInd_MeanRankInfo>(survey, "meanrankinfo"));
    add(Make<TMUZPressInd_Recommendable>(survey, "recommendable"));
    add(Make<TMUZPressInd_Adverts>(survey, "adverts"));
    add(Make<TMUZPressInd_Eval>(survey, "eval"));
    add(Make<TMUZPressInd_RankHelpful>(survey, "rankhelpful"));
    add(Make<TMUZPressInd_MeanRankHelpful>(survey, "meanrankhelpful"));
    add(Make<TMUZPressInd_StatementA>(survey, "statement_a"));
    add(Make<TMUZPressInd_StatementB>(survey, "statement_b"));
    add(Make<TMUZPressInd_StatementC>(survey, "statement_c"));
    add(Make<TMUZPressInd_StatementD>(survey, "statement_d"));
    add(Make<TMUZPressInd_StatementE>(survey, "statement_e"));
    add(Make<TMUZPressInd_StatementF>(survey, "statement_f"));
    add(Make<TMUZPressInd_StatementG>(survey, "statement_g"));
    add(Make<TMUZPressInd_StatementH>(survey, "statement_h"));
    add(Make<TMUZPressInd_StatementI>(survey, "statement_i"));
    add(Make<TMUZPressInd_StatementJ>(survey, "statement_j"));
    add(Make<TMUZPressInd_StatementK>(survey, "statement_k"));
    add(Make<TMUZPressInd_StatementL>(survey, "statement_l"));
    add(Make<TMUZPressInd_StatementM>(survey, "statement_m"));
    add(Make<TMUZPressInd_StatementN>(survey, "statement_n"));
    add(Make<TMUZPressInd_StatementO>(survey, "statement_o"));
    add(Make<TMUZPressInd_StatementP>(survey, "statement_p"));
    add(Make<TMUZPressInd_POR>(survey, "por"));
    add(Make<TMUZPressInd_SOO>(survey, "soo"));
    add(Make<TMUZPressInd_RDW>(survey, "rdw"));
    add(Make<TMUZPressIndZKDPARtoCirculation>(survey, "ar2circ"));
    add(Make<TMUZPressIndZKDPARtoSales>(survey, "ar2sales"));
    add(Make<TMUZPressIndZKDPCirculation>(survey, "circ"));
    add(Make<TMUZPressindZKDPSales>(survey, "sales"));
}

std::unique_ptr<TQORObject> TMUZPressIndList::CreateCopy() const
{
    auto copy = std::make_unique<TMUZPressIndList>();
    // The ownership setting is taken over before the items, so that the copy holds them on the
    // same terms as the source.
    copy->SetOwnsObjects(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

TMUZPressInd* TMUZPressIndList::GetPressInd(int index) const
{
    return MUZItemOfKind<TMUZPressInd>(GetItem(index));
}

std::string TMUZPressIndList::GetARColumnName(const std::string& titleID) const
{
    // Found by class and not by identifier. The answer is an empty string when the list holds no
    // such indicator, so callers have to allow for a missing column name.
    auto* ar = dynamic_cast<TMUZPressInd*>(FindByClass(TMUZPressInd_AR::StaticClass()));
    return ar ? ar->GetColumnName(titleID, nullptr) : std::string();
}

// The weekday must be a valid index into the keywords. The checked access throws for any other
// number, and a negative one fails too, as the cast turns it into a very large index.
std::string TMUZPressIndList::GetDayQuestionID(int weekday, const std::string& titleID)
{
    return "airdw." + std::string(QORDayKeywords.at(static_cast<size_t>(weekday))) + "." + titleID;
}

// ---------------------------------------------------------------------------------------
// Response lists

std::string TMUZPressInd::ResponseColumnMask(const TMUZSimpleDataObject& response)
{
    // Entries that are not responses, such as nested lists, have no mask of their own; the empty
    // answer makes GetColumnName keep the indicator's mask.
    const auto* r = dynamic_cast<const TMUZResponse*>(&response);
    return r ? r->ColumnMask : std::string();
}

void TMUZPressInd::ReadResponseList(TMUVScanner& scanner, const TQORTextPos& pos,
                                    TMUZPressSite& site)
{
    // Created at the first block; a further "responseList" block is read into the same list. Once
    // the list exists, even empty, InitQuestions makes one question per title.
    if (!ResponseList)
        ResponseList = site.CreateResponseList(nullptr);
    // If the site cannot provide a list, the block is skipped as a whole, so that ReadBody goes on
    // behind it and does not take its contents for keys of the indicator.
    if (!ResponseList) {
        scanner.SkipDefinition(pos);
        return;
    }
    ResponseList->ReadBody(scanner, pos, false, false, ResponseList.get());
}
