#pragma once
// Chart templates: the look of a chart kept under a name in chart-template files (".wct"), so
// that a chart's formatting can be applied to other charts of any survey. The chart text is
// the chart in its own text form (framework/chart.h, ComponentToText), kept here as an opaque
// string; the chart element produces and applies it.
#include "parameters/rw_objects.h"

#include <string>

class TMURChartTemplate : public TMURRWObject {
    QOR_RW_OBJECT(TMURChartTemplate)
public:
    explicit TMURChartTemplate(TMUBSurvey* survey);

    static std::string GetFileKey() { return "chartTemplate"; }
    // The file key.
    std::string GetKindName() const override;
    // Templates carry no "survey" statement and load into any survey.
    bool IsSurveySpecific() const override;
    // "name" and "object" (the chart text as a long text); other statements are reported as
    // unknown keys and skipped.
    void ReadBody(TMUVScanner& scanner, TMUBSurvey* survey) override;
    bool ReadKey(TMUVScanner& scanner) override;
    // The name, then the chart text as an object block, every ">>" in it doubled so that the
    // long text ends where it should.
    void WriteBody(std::string& out, int indent) const override;

    std::string ChartText;

protected:
    void CopyFrom(const TMURRWObject& source) override;
};
