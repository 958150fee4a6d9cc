// The wizard catalogue of a survey: which wizard kinds a survey offers, in which order, for its
// modules, waves, grid questions, availability bytes and survey mode; the demo survey's list
// and the parameter catalogue collected from it.
#include "wiz_fixture.h"

#include "datakit/survey_info.h"
#include "demo_survey/demo_survey.h"
#include "framework/lang.h"
#include "parameters/base_par.h"
#include "parameters/wizards.h"
#include "reports/rep_register.h"
#include "reports/wiz_general.h"
#include "support/example_survey.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A stand-in wizard for the kinds whose classes this program does not build yet: it only
// answers its kind's identifier, so that the order of the whole catalogue can be checked.
// Compare-waves kinds need several waves, as their real classes do.
class TStandInWiz : public TMURWiz {
public:
    using TMURWiz::TMURWiz;
    const TMURWizClass& WizClass() const override { return *Class; }
    std::string GetNameText() const override { return Kind; }
    const TMURWizClass* Class = nullptr;
    std::string Kind;
};

class TStandInClasses {
public:
    TStandInClasses()
    {
        const auto& kinds = GetWizardKinds();
        for (int i = 0; i < MUBWizardKindCount; ++i) {
            const std::string id = kinds[static_cast<std::size_t>(i)].ID;
            if (FindWizardClass(id))
                continue;
            const bool waves = id.find("CmpWaves") != std::string::npos;
            auto cls = std::make_unique<TMURWizClass>(
                "TStandIn_" + id, &TMURWiz::MetaClass(),
                [this, id](TMURSurvey& survey) {
                    auto wiz = std::make_unique<TStandInWiz>(&survey);
                    wiz->Class = Classes_[id].get();
                    wiz->Kind = id;
                    return std::unique_ptr<TMURWiz>(std::move(wiz));
                },
                false, waves);
            RegisterWizardClass(id, cls.get());
            Classes_[id] = std::move(cls);
        }
    }
    ~TStandInClasses()
    {
        for (const auto& [id, cls] : Classes_)
            RegisterWizardClass(id, nullptr);
    }

private:
    std::map<std::string, std::unique_ptr<TMURWizClass>> Classes_;
};

// The kind identifier of a wizard: from the registry of classes.
std::string KindOf(const TMURWiz& wiz)
{
    for (const auto& kind : GetWizardKinds())
        if (FindWizardClass(kind.ID) == &wiz.WizClass())
            return kind.ID;
    return "?";
}

std::string Kinds(const TMURWizList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (i ? " " : "") + KindOf(*list.GetItem(i));
    return s;
}

// The kinds of each group in list order (general without compare waves and complex questions).
const std::string general = "table1d cmpGroups2 cmpGroups table2d genCrossBann";
const std::string tv = "tvAudience tvRanking tvCmpWaves tvCmpGroups2 tvCmpGroups tvCoviewing "
                      "tvStructureCol tvStructureRow tvDays tvQs tvDaysQs";
const std::string radio = "radioAudience radioRanking radioCmpWaves radioCmpGroups2 radioCmpGroups "
                         "radioColistening radioStructure radioStructureRow radioDays radioQs "
                         "radioPlaces radioSources radioMediaPlan";
const std::string press = "pressReadership pressRanking pressCmpGroups2 pressCmpGroups pressStructure "
                         "pressStructureRow pressCoreadership pressCmpWaves pressPrices pressMediaPlan "
                         "pressMediaPlanOpt";

class WizCatalogue : public TWizSurveyTest {};

TEST_F(WizCatalogue, KindsInOrderForModulesWavesGridsAndAvailability)
{
    TStandInClasses standIns;
    // The compare-waves kinds leave a one-wave catalogue.
    const auto oneWave = [](std::string kinds) {
        for (const char* id : {" tvCmpWaves", " radioCmpWaves", " pressCmpWaves"})
            if (const auto at = kinds.find(id); at != std::string::npos)
                kinds.erase(at, std::string(id).size());
        return kinds;
    };
    const struct {
        const char* Name;
        TModules Modules;
        int Waves;
        bool Grid;
        std::string Wizards;
        std::string Expected;
    } cases[] = {
        {"general, one wave, no grid", {}, 1, false, "general", general},
        {"general, two waves, grid", {}, 2, true, "general", general + " cmpWaves genComplex"},
        {"general, one wave, grid", {}, 1, true, "general", general + " genComplex"},
        // Bytes of kinds whose module the survey lacks are passed over.
        {"no modules, every group", {}, 2, false, "general, radio, press, tv", general + " cmpWaves"},
        {"press, two waves", {true, false, false}, 2, false, "general, press",
         press + " " + general + " cmpWaves"},
        {"press, one wave", {true, false, false}, 1, false, "press", oneWave(press)},
        {"radio, two waves, grid", {false, true, false}, 2, true, "radio, general",
         radio + " " + general + " cmpWaves genComplex"},
        {"radio, one wave", {false, true, false}, 1, false, "radio", oneWave(radio)},
        {"television, two waves", {false, false, true}, 2, false, "tv", tv},
        {"television, one wave", {false, false, true}, 1, true, "tv, genComplex", oneWave(tv) + " genComplex"},
        {"all modules, two waves, grid", {true, true, true}, 2, true, "general, radio, press, tv",
         tv + " " + radio + " " + press + " " + general + " cmpWaves genComplex"},
        {"all modules, one wave", {true, true, true}, 1, false, "general, radio, press, tv",
         oneWave(tv + " " + radio + " " + press) + " " + general},
        // Single kinds, in any order on the line.
        {"single kinds", {true, true, true}, 2, true, "genComplex, table1d, pressPrices, tvQs, radioDays, cmpWaves",
         "tvQs radioDays pressPrices table1d cmpWaves genComplex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto survey = Open(CatalogueSurvey(c.Modules, c.Waves, c.Grid, c.Wizards));
        ASSERT_EQ(survey->Press() != nullptr, c.Modules.Press) << DumpMsgs(Messages);
        ASSERT_EQ(survey->Radio() != nullptr, c.Modules.Radio) << DumpMsgs(Messages);
        ASSERT_EQ(survey->TV() != nullptr, c.Modules.TV) << DumpMsgs(Messages);
        auto list = TMURWizList::Create(*survey, survey->Info()->Wizards);
        EXPECT_EQ(Kinds(*list), c.Expected);
    }
}

TEST_F(WizCatalogue, AvailabilityBytesAndMode)
{
    auto survey = Open(CatalogueSurvey({}, 2, true, "general"));
    TMURWizFlags bytes{};
    // Every byte alone: its kind, or nothing for the kinds whose module is missing.
    for (int i = 0; i < MUBWizardKindCount; ++i) {
        bytes = {};
        bytes[static_cast<std::size_t>(i)] = 1;
        const std::string id = GetWizardKinds()[static_cast<std::size_t>(i)].ID;
        SCOPED_TRACE(id);
        if (i <= 6)
            EXPECT_EQ(Kinds(*TMURWizList::Create(*survey, bytes)), id);
        else
            EXPECT_THROW(TMURWizList::Create(*survey, bytes), EQORException);
    }
    bytes = {};
    try {
        TMURWizList::Create(*survey, bytes);
        ADD_FAILURE() << "no exception";
    } catch (const EQORException& e) {
        EXPECT_EQ(e.Message(), "No valid wizards.");
    }
    // Opening fails the same way once the survey's own bytes are all zero.
    survey->Info()->Wizards = {};
    EXPECT_THROW(survey->AfterOpen(), EQORException);

    // Mode 1 keeps the three wizards offered there, in list order.
    auto modeOne = Open(CatalogueSurvey({}, 2, true, "general"), 1);
    ASSERT_TRUE(modeOne->AfterOpen());
    EXPECT_EQ(Kinds(*modeOne->WizList()), "table1d table2d genCrossBann");
    auto modeZero = Open(CatalogueSurvey({}, 2, true, "general"), 0);
    ASSERT_TRUE(modeZero->AfterOpen());
    EXPECT_EQ(Kinds(*modeZero->WizList()), "table1d cmpGroups2 cmpGroups table2d genCrossBann cmpWaves genComplex");
    for (const TMURWizClass* cls : {&TMURWizGenTable1D::MetaClass(), &TMURWizGenTable2D::MetaClass(),
                                    &TMURWizGenCrossBann::MetaClass()})
        EXPECT_TRUE(cls->IsAvailableInContext(1)) << cls->Name;
    for (const TMURWizClass* cls : {&TMURWizGenCmpGroupsTwo::MetaClass(), &TMURWizGenCmpGroupsMany::MetaClass(),
                                    &TMURWizGenCmpWaves::MetaClass(), &TMURWizGenComplex::MetaClass()}) {
        EXPECT_FALSE(cls->IsAvailableInContext(1)) << cls->Name;
        EXPECT_TRUE(cls->IsAvailableInContext(0)) << cls->Name;
        EXPECT_EQ(cls->NeedsSeveralWaves(), cls == &TMURWizGenCmpWaves::MetaClass()) << cls->Name;
    }
    EXPECT_TRUE(TMURWizGen::MetaClass().IsAbstract());
    EXPECT_TRUE(TMURWizGenCmpGroupsAbs::MetaClass().IsAbstract());
}

TEST_F(WizCatalogue, DemoSurveyListsEveryKindAndCollectsItsParameterCatalogue)
{
    TStandInClasses standIns;
    const std::string file = Folder.File("demo.wsv");
    WriteSurveyFile(file, DemoSurveyData(60, 40));
    auto survey = OpenSurvey(file, Messages);
    ASSERT_TRUE(survey->AfterOpen());
    ASSERT_EQ(survey->WizList()->Count(), MUBWizardKindCount);
    EXPECT_EQ(Kinds(*survey->WizList()), tv + " " + radio + " " + press + " " + general + " cmpWaves genComplex");

    // Each class once, in the order first met, as copies owned by the survey's list, and the
    // base parameter.
    const TMURParList& catalogue = survey->ParList();
    std::string classes;
    std::set<const TMURPar*> wizardPars;
    for (int i = 0; i < survey->WizList()->Count(); ++i)
        for (int j = 0; j < survey->WizList()->GetItem(i)->ParList().Count(); ++j)
            wizardPars.insert(survey->WizList()->GetItem(i)->ParList().GetPar(j));
    for (int i = 0; i < catalogue.Count(); ++i) {
        classes += (i ? " " : "") + catalogue.GetPar(i)->ClassType().Name;
        EXPECT_EQ(wizardPars.count(catalogue.GetPar(i)), 0u);
        EXPECT_EQ(catalogue.GetPar(i)->OwnerList, &catalogue);
    }
    EXPECT_EQ(classes, "TMURParWaves TMURParGroups TMURParTVStations TMURParTVInds TMURParStats "
                       "TMURParDefQuestions TMURParTVDays TMURParTVQs TMURParRadioStations TMURParRadioInds "
                       "TMURParRadioDays TMURParRadioQs TMURParRadioPlaces TMURParRadioSources "
                       "TMURParInsertsRadio TMURParPressTitles TMURParPressInds TMURParPrices TMURParInsertsPress "
                       "TMURParDefOpt TMURParDefBase");
}

} // namespace
