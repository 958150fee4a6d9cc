// Every registered definition class on the demo survey: fresh and randomly filled, written
// to a definitions file, read back and written again gives the same text; and the element
// blocks of the media parameters, read when one of them lacks its "end" before the next
// "def".
#include "demo_survey_suite.h"
#include "deflang/code_lists.h"
#include "framework/random.h"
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

    // A definitions file holding the object alone, as written.
    static std::string WriteAlone(const TMURRWObject& object)
    {
        TMURRWObjectFile file(Survey, MURRWObjectFileKind_Parameters);
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(
            std::unique_ptr<TMURRWObject>(static_cast<TMURRWObject*>(object.CreateCopy().release()))));
        return file.SaveToBytes();
    }

    ScopedLanguage Language{"ENU"};
};

// The definition's text in the file, for the failure messages.
std::string DefinitionOf(const std::string& bytes)
{
    const std::size_t def = bytes.find("def ");
    return def == std::string::npos ? bytes : bytes.substr(def);
}

} // namespace

TEST_F(RWClasses, EveryClassFreshAndRandomWritesReadsAndWritesTheSameText)
{
    const auto& classes = GetRWObjectClasses();
    ASSERT_FALSE(classes.empty());
    for (const TMURRWObjectClassRec& rec : classes) {
        for (int seed = -1; seed < 8; ++seed) {
            const std::string key = rec.Class->GetFileKey();
            std::unique_ptr<TMURRWObject> object = rec.Class->Create(Survey);
            ASSERT_NE(object, nullptr) << key;
            // Seed -1 is the fresh object; the others fill a parameter at random.
            if (seed >= 0) {
                auto* par = dynamic_cast<TMURPar*>(object.get());
                if (!par)
                    break;
                GetDefaultRandGen().SetSeed(seed * 7919 + 1);
                par->FillRandom();
            }
            SCOPED_TRACE(key + (seed < 0 ? std::string(" fresh") : " seed " + std::to_string(seed)));
            const std::string first = WriteAlone(*object);

            TMURRWObjectFile back(Survey, MURRWObjectFileKind_Parameters);
            TQORMemoryStream stream(first);
            back.LoadFromStream(stream);
            EXPECT_EQ(back.LoadMessages().Count(), 0) << DumpMsgs(back.LoadMessages());
            ASSERT_EQ(back.Elems().Count(), 1);
            const TMURRWObjectFileElem* elem = back.Elems()[0];
            EXPECT_EQ(elem->Class, rec.Class);
            // Read as an object, not kept as raw text, and without an error.
            EXPECT_NE(elem->Object(), nullptr) << DumpMsgs(elem->Messages()) << DefinitionOf(first);
            EXPECT_EQ(elem->Messages().CountOfKinds(TQORMsgKinds{&TQORMsgKind_Error}), 0)
                << DumpMsgs(elem->Messages());
            EXPECT_EQ(back.SaveToBytes(), first);
        }
    }
}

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
