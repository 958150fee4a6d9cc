#pragma once
// The table and chart elements of a report, so far as the element tree needs them: kind
// captions and names, keywords, captions, the common keys of their blocks and the nesting
// of charts in tables. The layout, cell values and chart content are not kept yet: reading
// skips the rest of their blocks, writing gives the common keys.
#include "reports/rep_elems.h"

#include <memory>
#include <string>

class TMURRepElemTable : public TMURRepElem {
public:
    TMURRepElemTable(TMURRepElem* analysis, TMURSurvey* survey);
    // A copy read from a "table" block that WriteDef wrote (Windows-1250 text); a text
    // holding another block leaves the new element as created.
    static std::unique_ptr<TMURRepElemTable> CreateFromStream(TMURRepElem* analysis,
                                                              const std::string& defText,
                                                              TMURSurvey* survey);
    // The rest of a "table" block after its keyword, up to and including "end;".
    void ReadDef(TMUVScanner& scanner);

    std::string GetKindCaption() const override;
    std::string GetKindName(bool shortForm) const override;
    std::string GetKeyword() const override;
    bool CanBeEmpty() const override { return true; }
    bool IsPrintable() const override { return true; }
    // The analysis's caption, " - " and the table's.
    std::string GetFullCaption() const override;

protected:
    void ReadDefBody(TMUVScanner& scanner) override;
};

class TMURRepElemChart : public TMURRepElem {
public:
    TMURRepElemChart(TMURRepElem* table, TMURSurvey* survey);
    static std::unique_ptr<TMURRepElemChart> CreateFromStream(TMURRepElem* table,
                                                              const std::string& defText,
                                                              TMURSurvey* survey);
    void ReadDef(TMUVScanner& scanner);

    bool CanExportToText() const override { return false; }
    // Only while something is plotted; nothing is yet.
    bool CanExportToExcel() const override { return false; }
    std::string GetKindCaption() const override;
    std::string GetKindName(bool shortForm) const override;
    std::string GetKeyword() const override;
    bool IsPrintable() const override { return true; }
    // The analysis's caption (the table's parent), " - " and the chart's.
    std::string GetFullCaption() const override;

protected:
    void ReadDefBody(TMUVScanner& scanner) override;
};

extern const char* const SMURRepTable_Kind;
extern const char* const SMURRepChart_Kind;
