// The registered definition classes on the demo survey: the element blocks of the media
// parameters, read when one of them lacks its "end" before the next "def".
#include "demo_survey_suite.h"
#include "deflang/code_lists.h"
#include "parameters/params.h"
#include "parameters/press_pars.h"
#include "parameters/radio_pars.h"
#include "parameters/rw_object_files.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RWClasses : public TDemoSurveySuite<40, 40> {
protected:
    void SetUp() override
    {
        TDemoSurveySuite<40, 40>::SetUp();
        RegisterRWObjectClasses();
    }

    ScopedLanguage Language{"ENU"};
};

} // namespace

TEST_F(RWClasses, AnElementBlockWithoutItsEndBeforeTheNextDefCostsOneMessage)
{
    // Each body: the first element block lacks its "end" before the next "def". That nested
    // block is reported once and skipped whole; the first element then reads on to the "end"
    // that follows, and the element after it is read as usual.
    struct TCase {
        const char* Key;
        const char* Body;
        // The elements read: key and the one value that follows the skipped block.
        const char* Elems;
    };
    const TCase cases[] = {
        {"pressInds",
         "def subpar\r\n"
         "  def ind\r\n"
         "    id = fd;\r\n"
         "  def ind\r\n"
         "    id = reach;\r\n"
         "  end;\r\n"
         "    parameters = 1:3;\r\n"
         "  end;\r\n"
         "  def ind id = af; end;\r\n",
         "fd[1 : 3] af[]"},
        {"parInserts",
         "def subpar\r\n"
         "  def inserts\r\n"
         "    objectID = gaz;\r\n"
         "  def inserts\r\n"
         "    objectID = gaz;\r\n"
         "  end;\r\n"
         "    noi = 2;\r\n"
         "  end;\r\n"
         "  def inserts objectID = gaz; noi = 5; day = tue; end;\r\n",
         "gaz[2] gaz[5]"},
        {"parInsertsRadio",
         "def subpar\r\n"
         "  def inserts\r\n"
         "    objectID = r01;\r\n"
         "  def inserts\r\n"
         "    objectID = r02;\r\n"
         "  end;\r\n"
         "    noi = 2;\r\n"
         "  end;\r\n"
         "  def inserts objectID = r03; noi = 5; end;\r\n",
         "r01[2] r03[5]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        const TMURRWObjectClass* cls = FindRWObjectClass(c.Key);
        ASSERT_NE(cls, nullptr);
        std::unique_ptr<TMURRWObject> object = cls->Create(Survey);
        auto* par = dynamic_cast<TMURParMulti*>(object.get());
        ASSERT_NE(par, nullptr);

        TQORMsgList messages(0, 100);
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::string(c.Body) + "end;\r\nend;\r\n", &messages);
        scanner->NextToken();
        EXPECT_NO_THROW(par->ReadBody(*scanner, Survey));
        ASSERT_EQ(messages.Count(), 1) << DumpMsgs(messages);
        EXPECT_TRUE(messages[0]->IsA(TMUVMsgError_UnknownKey));
        EXPECT_EQ(messages[0]->GetPos().Line, 4);
        EXPECT_TRUE(scanner->Token()->IsA(TQORTokenEOF::Class));

        ASSERT_EQ(par->SubPars().Count(), 1);
        const TMURSubPar& sub = *par->SubPars().GetSubPar(0);
        std::string elems;
        for (int i = 0; i < sub.Elems().Count(); ++i) {
            const TMURSubElem* elem = sub.Elems().GetElem(i);
            std::string id = elem->GetKey();
            std::string value;
            if (const auto* ind = dynamic_cast<const TMURSubElemPressInd*>(elem)) {
                value = ind->Codes ? CodeListToUSAString(*ind->Codes) : "";
            } else if (const auto* insert = dynamic_cast<const TMURSubElemInserts*>(elem)) {
                id = insert->Object ? insert->Object->GetID() : "?";
                value = std::to_string(insert->GetCount());
            }
            elems += (i ? " " : "") + id + "[" + value + "]";
        }
        EXPECT_EQ(elems, c.Elems);
    }
}
