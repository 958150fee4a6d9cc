#pragma once
// The demo survey at given wave sizes, written and opened once for a test suite and freed after it.
#include "demo_survey/demo_survey.h"
#include "parameters/survey_fixture.h"

#include <gtest/gtest.h>

#include <string>

template <int Wave1, int Wave2>
class TDemoSurveySuite : public TSuiteSurveyTest<TDemoSurveySuite<Wave1, Wave2>> {
protected:
    using TBase = TSuiteSurveyTest<TDemoSurveySuite<Wave1, Wave2>>;

    void SetUp() override
    {
        ASSERT_TRUE(TBase::OpenOnce("demo.wsv", [] { return DemoSurveyData(Wave1, Wave2); }));
    }
};
