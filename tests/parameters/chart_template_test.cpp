// Chart templates: the chart text survives a chart-template file whatever it holds, and a
// template written for one survey loads into another.
#include "parameters/chart_template.h"

#include "datakit/survey.h"
#include "datakit/survey_info.h"
#include "framework/chart.h"
#include "deflang/def_scanner.h"
#include "parameters/rw_object_files.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

namespace {

class ChartTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearRWObjectClasses();
        RegisterRWObjectClasses();
    }
    void TearDown() override { ClearRWObjectClasses(); }

    static std::unique_ptr<TMUBSurvey> MakeSurvey(const std::string& id)
    {
        auto survey = TMUBSurvey::Create<TMUBSurvey>(id + ".wsv");
        auto info = std::make_unique<TMUBInfo>();
        info->ID = id;
        info->Namespace = "tests";
        survey->SetInfo(std::move(info));
        return survey;
    }

    // The bytes of a chart-template file of the survey holding the template.
    static std::string Write(TMUBSurvey* survey, const TMURChartTemplate& tmpl)
    {
        TMURRWObjectFile file(survey, MURRWObjectFileKind_Charts);
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(CopyObject(tmpl)));
        return file.SaveToBytes();
    }

    // The first object of the bytes read as a chart-template file of the survey.
    static const TMURChartTemplate* Read(TMUBSurvey* survey, const std::string& bytes, TMURRWObjectFile& file)
    {
        TQORMemoryStream stream(bytes);
        file.LoadFromStream(stream);
        if (file.Elems().Count() != 1) {
            ADD_FAILURE() << "definitions: " << file.Elems().Count();
            return nullptr;
        }
        EXPECT_EQ(file.Elems().Item(0)->Messages().Count(), 0) << DumpMsgs(file.Elems().Item(0)->Messages());
        (void)survey;
        return dynamic_cast<const TMURChartTemplate*>(file.Elems().Item(0)->Object());
    }
};

TEST_F(ChartTemplateTest, TheChartTextReadsBackEqualWhateverItHolds)
{
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"closer", "Title.Text = ('Sales >> 2024')"},
        {"closer at the start and the end", ">>a>>"},
        {"three closing signs", "a >>> b"},
        {"four closing signs", "a>>>>b"},
        {"line breaks", "object Chart\r\n  Title = 'x'\r\n  // not a comment\r\n  //! kept as well\r\nend"},
        {"a lone line feed", "one\ntwo"},
        {"a doubled closer in a quoted string", "'<<'' >>'' '"},
        {"empty", ""},
    };
    auto one = MakeSurvey("one");
    auto two = MakeSurvey("two");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURChartTemplate tmpl(one.get());
        tmpl.SetName("Look >> \"mine\"");
        tmpl.ChartText = c.Text;
        const std::string bytes = Write(one.get(), tmpl);
        // Written without survey, as a long text between lines of their own.
        EXPECT_EQ(bytes.find("survey"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("def chartTemplate\r\n"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("  object <<\r\n"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("\r\n  >>;\r\n"), std::string::npos) << bytes;

        TMURRWObjectFile file(two.get(), MURRWObjectFileKind_Charts);
        const TMURChartTemplate* read = Read(two.get(), bytes, file);
        ASSERT_NE(read, nullptr) << bytes;
        EXPECT_EQ(read->ChartText, c.Text);
        EXPECT_EQ(read->GetName(), "Look >> \"mine\"");
        EXPECT_EQ(read->Survey(), two.get());
    }
}

TEST_F(ChartTemplateTest, AChartWhoseTitleHoldsTheCloserComesBackWhole)
{
    TQORChart chart;
    chart.Title.Text = {"Readers >> buyers", "2024 <<Q1>>"};
    chart.Legend.Visible = false;
    auto survey = MakeSurvey("one");
    TMURChartTemplate tmpl(survey.get());
    tmpl.ChartText = ComponentToText(chart);
    ASSERT_NE(tmpl.ChartText.find(">>"), std::string::npos);

    TMURRWObjectFile file(survey.get(), MURRWObjectFileKind_Charts);
    const TMURChartTemplate* read = Read(survey.get(), Write(survey.get(), tmpl), file);
    ASSERT_NE(read, nullptr);
    auto back = TextToComponent(read->ChartText);
    EXPECT_TRUE(back->SameAs(chart));
    EXPECT_EQ(read->GetName(), "chartTemplate");
    EXPECT_TRUE(read->NameIsDefault);
}

TEST_F(ChartTemplateTest, ClassAnswersAndStatementsItDoesNotKnow)
{
    const TMURRWObjectClass* cls = FindRWObjectClass("CHARTTEMPLATE");
    ASSERT_EQ(cls, &TMURChartTemplate::MetaClass());
    auto survey = MakeSurvey("one");
    auto tmpl = cls->Create(survey.get());
    EXPECT_FALSE(tmpl->IsSurveySpecific());
    EXPECT_EQ(tmpl->GetKindName(), "chartTemplate");

    // The body reader reports an unknown statement or block and passes over it; a string in
    // quotes is a chart text too; "object" without a text is reported. (A definitions file
    // stops at the first error and keeps such a definition as its text.)
    const struct {
        const char* Name;
        std::string Body;
        std::string Text;
        std::string Messages;
    } cases[] = {
        {"unknown statement", "colour = 5;\r\nobject <<\r\nA\r\n>>;\r\nend;", "A", "UnknownKey@1:1"},
        {"unknown block", "def legend x = 1; end;\r\nobject \"B\";\r\nend;", "B", "UnknownKey@1:1"},
        {"no text", "object 5;\r\nname = \"N\";\r\nend;", "", "StringExpected@1:8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TQORMsgList messages;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(c.Body, &messages);
        scanner->NextToken();
        TMURChartTemplate read(survey.get());
        read.ReadBody(*scanner, survey.get());
        EXPECT_EQ(read.ChartText, c.Text);
        EXPECT_EQ(DumpMsgs(messages), c.Messages);
        EXPECT_TRUE(scanner->Token()->IsA(TQORTokenEOF::Class));
    }
}

} // namespace
