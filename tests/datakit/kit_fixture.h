#pragma once
// Fixtures of the data-kit tests: surveys of the kit with its own weight and wave lists (and
// with the radio and television sections read), a "data" section read from text, and the
// answers every indicator of a media catalogue gives.
#include "datakit/question_tree.h"
#include "support/kit_survey.h"
#include "support/read_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A "data" section read into a survey's tree; a fatal message stops reading.
struct TDataRead {
    TQORMsgList Msgs;
    std::unique_ptr<TMUZData> Data;
    bool Stopped = false;
};

// Reads the body of a "data" section (the text after "def data").
inline std::unique_ptr<TDataRead> ReadDataText(TMUBSurveyBase& survey, const std::string& text)
{
    auto result = std::make_unique<TDataRead>();
    result->Data = std::make_unique<TMUZData>(&survey);
    result->Stopped = ReadText(text, result->Msgs,
                               [&](TMUVScanner& scanner) { result->Data->ReadData(scanner, MakeTextPos(1, 1, 1)); });
    return result;
}

// The answers of an indicator of a media catalogue, a row of its catalogue's table.
struct TIndRow {
    const char* ID;
    const char* Class;
    bool ByResp, Est, PctCalcs, Means;
};

// Checks the indicator against its row; the catalogue's indicators are all continuous, take no
// parameters, show the percent sign where they calculate percents, and copy to their own kind
// (TInd: the family's indicator class).
template <class TInd>
void ExpectCatalogueInd(const TInd& ind, const TIndRow& row)
{
    EXPECT_EQ(ind.GetID(), row.ID);
    EXPECT_EQ(ind.GetClass().Name, row.Class);
    EXPECT_EQ(ind.ByResp(), row.ByResp);
    EXPECT_EQ(ind.Est(), row.Est);
    EXPECT_EQ(ind.PctCalcs(), row.PctCalcs);
    EXPECT_EQ(ind.ShowsPctSign(), row.PctCalcs);
    EXPECT_EQ(ind.Means(), row.Means);
    EXPECT_TRUE(ind.IsContinuous());
    EXPECT_FALSE(ind.HasParams());
    std::unique_ptr<TQORObject> copy = ind.CreateCopy();
    auto* copied = dynamic_cast<TInd*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(&copied->GetClass(), &ind.GetClass());
    EXPECT_EQ(copied->GetID(), row.ID);
}
