// The television and radio result elements written as definition blocks and read back, the
// degradation of unknown keys, and the elements the parameters create through the factory.
#include "results/radio_elems.h"
#include "results/tv_elems.h"

#include "broadcast_fixture.h"
#include "deflang/def_scanner.h"
#include "parameters/radio_pars.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

namespace {

// The scanner is given the address of the message list, so the list must outlive it. The first
// token is read here, and callers get a scanner already standing on it.
std::unique_ptr<TMUVScanner> ScanText(const std::string& text, TQORMsgList& messages)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    return scanner;
}

class BroadcastElemsTest : public TSuiteSurveyTest<BroadcastElemsTest> {
protected:
    void SetUp() override
    {
        RegisterResultElements();
        ASSERT_TRUE(OpenOnce("broadcast.wsv", BroadcastSurveyData));
        ASSERT_NE(GetSurveyRadio(Survey), nullptr) << DumpMsgs(*Messages);
    }
    // The elements of the blocks, read with the messages they gave.
    std::unique_ptr<TMURResElemList> Read(const std::string& blocks, std::string& messages)
    {
        TQORMsgList list(100, 100);
        // The added "end;" closes the list of blocks, so callers pass only the blocks themselves.
        auto scanner = ScanText(blocks + " end;", list);
        auto elems = std::make_unique<TMURResElemList>();
        ReadDataInfoElems(*elems, Survey, *scanner);
        // Replaces the caller's text, so one string can serve several reads and holds only the
        // messages of the last.
        messages = DumpMsgs(list);
        return elems;
    }

    ScopedLanguage Language{"ENU"};
};

} // namespace

// Takes each block through read, write, read and write. The first written text shows how the input
// was normalised; the second must equal it, so writing is stable once unknown keys are gone.
TEST_F(BroadcastElemsTest, BlocksOfTheTenClassesReadBackEqual)
{
    struct TCase {
        const char* Block;
        const char* Written; // the class's line as written again
    };
    // Unknown keys give no message, but their effect differs by class. Days and places fall back
    // to the first entry: "tue, someday" becomes mon, tue, and "CAR, bus" becomes home, car. An
    // unknown indicator leaves the value empty, and unknown quarter-hours and stations are
    // dropped. Sets are written in their own order, while stations keep the order given, so r02
    // stays before r01. An empty list of places stays empty and doesn't fall back to home.
    const TCase cases[] = {
        {"def dataInfoTVDays days = sat, SUN; end;", "days = sat, sun;"},
        {"def dataInfoTVDays days = tue, someday; end;", "days = mon, tue;"},
        {"def dataInfoTVIndicators indicator = SHR; end;", "indicator = shr;"},
        {"def dataInfoTVIndicators indicator = nothing; end;", "indicator = ;"},
        {"def dataInfoTVQs Qs = Q5, q1, Q97, x, Q0; end;", "Qs = Q1, Q5;"},
        {"def dataInfoTVStations stationList = tv2, zz, tv1; end;", "stationList = tv2, tv1;"},
        {"def dataInfoRadioDays days = tue, xyz; end;", "days = mon, tue;"},
        {"def dataInfoRadioIndicators indicator = avgq; end;", "indicator = avgQ;"},
        {"def dataInfoRadioPlaces places = CAR, bus; end;", "places = home, car;"},
        {"def dataInfoRadioQs quarters = Q96, Q1, Q200; end;", "quarters = Q1, Q96;"},
        {"def dataInfoRadioSources sources = cab, web; end;", "sources = web, cab;"},
        {"def dataInfoRadioStations stationList = r02, r01, r09; end;", "stationList = r02, r01;"},
        {"def dataInfoRadioPlaces places = ; end;", "places = ;"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Block);
        std::string messages;
        std::unique_ptr<TMURResElemList> read = Read(c.Block, messages);
        TMURResElemList& elems = *read;
        EXPECT_EQ(messages, "");
        ASSERT_EQ(elems.Count(), 1);
        std::string out;
        elems.GetElem(0)->WriteDef(out, 0);
        EXPECT_NE(out.find(c.Written), std::string::npos) << out;
        std::unique_ptr<TMURResElemList> readBack = Read(out, messages);
        TMURResElemList& back = *readBack;
        EXPECT_EQ(messages, "");
        ASSERT_EQ(back.Count(), 1);
        // Compares addresses: both elements must refer to the same class object, not just to equal
        // names.
        EXPECT_EQ(&back.GetElem(0)->ClassType(), &elems.GetElem(0)->ClassType());
        EXPECT_TRUE(elems.GetElem(0)->TableDataInfo_ComparePrivate(*back.GetElem(0)));
        std::string again;
        back.GetElem(0)->WriteDef(again, 0);
        EXPECT_EQ(again, out);
        // A copy is equal too.
        auto copy = elems.GetElem(0)->ClassType().CreateFrom(Survey, elems.GetElem(0));
        EXPECT_TRUE(copy->TableDataInfo_ComparePrivate(*elems.GetElem(0)));
    }
    // Places and sources with the same bits are not equal; other sets are not equal.
    std::string messages;
    // In the survey's definition car is the third place and sat the third source, so both sets
    // have the same bit and only the class tells them apart. The third block differs from the
    // first by its set.
    std::unique_ptr<TMURResElemList> readPair = Read("def dataInfoRadioPlaces places = car; end; def dataInfoRadioSources sources = sat; end;"
                                " def dataInfoRadioPlaces places = home; end;",
                                messages);
    TMURResElemList& pair = *readPair;
    ASSERT_EQ(pair.Count(), 3);
    EXPECT_FALSE(pair.GetElem(0)->TableDataInfo_ComparePrivate(*pair.GetElem(1)));
    EXPECT_FALSE(pair.GetElem(0)->TableDataInfo_ComparePrivate(*pair.GetElem(2)));
    // The radio insertions element is not read from definitions.
    EXPECT_EQ(FindResElemClass("dataInfoRadioInserts"), nullptr);
}

// Builds parameters by hand and checks the elements made from their sub-parameters. The variable
// elem owns the latest element, so each new assignment destroys the one before and leaves the
// earlier cast pointer, such as radio, unusable.
TEST_F(BroadcastElemsTest, ParametersCreateTheirElements)
{
    TMURParRadioStations stations(Survey);
    auto sub = std::make_unique<TMURSubParRadioStations>(Survey, &stations);
    sub->Elems().AddNew(sub->CreateElem("r02"));
    sub->Elems().AddNew(sub->CreateElem("r01"));
    // After the move sub is null, so the sub-parameter is reached through the list from here on.
    stations.SubPars().AddNew(std::move(sub));
    std::unique_ptr<TMURResElemBasic> elem = stations.SubPars().GetSubPar(0)->CreateGroupResElem();
    auto* radio = dynamic_cast<TMURResRadioStations*>(elem.get());
    ASSERT_NE(radio, nullptr);
    ASSERT_EQ(radio->Stations.size(), 2u);
    // The stations were added as r02, r01, and the element must keep that order, not sort it.
    EXPECT_EQ(radio->Stations[0]->GetID(), "r02");
    EXPECT_EQ(radio->GetPar(), &stations);

    TMURParRadioQs qs(Survey);
    auto qsSub = std::make_unique<TMURSubParRadioQs>(Survey, &qs);
    // A segment of four quarter-hours starting at Q95 runs past midnight: Q95, Q96, Q1, Q2. The
    // text below lists the set in ascending order, so the wrapped part comes first.
    qsSub->SegSize = 4;
    qsSub->Elems().AddNew(qsSub->CreateElem("Q95"));
    qs.SubPars().AddNew(std::move(qsSub));
    elem = qs.SubPars().GetSubPar(0)->CreateElemResElem(0, true);
    auto* quarters = dynamic_cast<TMURResRadioQs*>(elem.get());
    ASSERT_NE(quarters, nullptr);
    EXPECT_EQ(ResQuartersText(quarters->Quarters), "Q1, Q2, Q95, Q96");

    TMURParInsertsRadio plan(Survey);
    plan.SubPars().AddNew(plan.CreateSubPar(false));
    elem = plan.SubPars().GetSubPar(0)->CreateGroupResElem();
    EXPECT_NE(dynamic_cast<TMURResRadioInserts*>(elem.get()), nullptr);
    // Insertions have an element for the group as a whole but none for a single entry.
    EXPECT_EQ(plan.SubPars().GetSubPar(0)->CreateElemResElem(0, true), nullptr);

    TMURParTVDays days(Survey);
    auto daySub = std::make_unique<TMURSubParTVDays>(Survey, &days);
    daySub->Elems().AddNew(daySub->CreateElem("sat"));
    daySub->Elems().AddNew(daySub->CreateElem("sun"));
    days.SubPars().AddNew(std::move(daySub));
    elem = days.SubPars().GetSubPar(0)->CreateGroupResElem();
    auto* tvDays = dynamic_cast<TMURResTVDays*>(elem.get());
    ASSERT_NE(tvDays, nullptr);
    // With Monday as the lowest bit, Saturday is 32 and Sunday 64, together 96.
    EXPECT_EQ(tvDays->Days, 96);
    EXPECT_TRUE(tvDays->RestrictsBase());
}
