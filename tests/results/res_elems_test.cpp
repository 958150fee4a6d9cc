// Result elements, references, the registry of element classes, element blocks and the
// narrowing of a cell's record flags.
#include "results/res_cell.h"
#include "results/res_elems.h"

#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/codepage.h"
#include "parameters/par_list.h"
#include "parameters/survey_fixture.h"
#include "parameters/target_group.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// Parameters of three kinds: with record masks, without, and restricting nothing.
template <int N>
class TKindPar : public TMURPar {
    QOR_PAR_OBJECT(TKindPar)
public:
    using TMURPar::TMURPar;
    static std::string GetFileKey() { return "kind" + std::to_string(N); }
    // Together with HasRecordMasks this gives three combinations: N = 0 restricts records and has
    // masks, N = 1 restricts records without masks, N = 2 does neither.
    static bool RestrictsRecords() { return N != 2; }
    std::string GetKindName() const override { return GetFileKey(); }
    bool HasRecordMasks() const override { return N == 0; }
};
template <int N>
const TMURParClass& TKindPar<N>::MetaClass()
{
    // The function-local static gives each N one class object, built at the first call, so classes
    // can be compared by address.
    static const TMURParClassOf<TKindPar<N>> cls("TKindPar" + std::to_string(N), &TMURPar::MetaClass());
    return cls;
}

// An element for all cases of the chosen waves.
class TWavesElem : public TMURResElem {
    QOR_RES_ELEM(TWavesElem)
public:
    using TMURResElem::TMURResElem;
    // The registry joins this ending to a prefix: both dataInfoQuestion and chartDataQuestion lead
    // to this class, in upper or lower case alike.
    static std::string GetDataInfoOutfix() { return "Question"; }
    const TMUZWaveList* GetWaves() const override { return Waves.get(); }
    bool RestrictsBase() const override { return Base; }
    // The group gets no elements of its own, so the wave list alone decides which records it
    // selects. SetGroup takes over the ownership here.
    void BuildGroup() override { SetGroup(std::make_unique<TMURGroup>(Survey(), nullptr)); }
    // Only the key "value" is consumed. Another key in the block counts as an error for the
    // reader, as the case with "extra = 2" below expects.
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override { scanner.ReadInteger("value", Value); }
    void TableDataInfo_WriteDef(std::string& out, int indent) const override
    {
        WriteDefInteger(out, indent, "value", "", Value);
    }
    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override
    {
        // The cast is unchecked, so callers may pass only another TWavesElem.
        return Value == static_cast<const TWavesElem&>(other).Value;
    }
    // Shared, so a copy made through CopyFrom points at the same list. While it is unset, GetWaves
    // answers null, which is not the same object state as a list without waves.
    std::shared_ptr<TMUZWaveList> Waves;
    bool Base = false;
    std::int32_t Value = 0;

protected:
    void CopyFrom(const TMURResElem& source) override
    {
        TMURResElem::CopyFrom(source);
        const auto& e = static_cast<const TWavesElem&>(source);
        Waves = e.Waves;
        Base = e.Base;
        Value = e.Value;
    }
    // Narrower than CopyFrom: of this class's own fields just Value is carried over, while Waves
    // and Base stay as they are in the receiving element.
    void CopyDefinition(const TMURResElem& source) override
    {
        TMURResElem::CopyDefinition(source);
        Value = static_cast<const TWavesElem&>(source).Value;
    }
};
QOR_RES_ELEM_IMPL(TWavesElem, TMURResElem)

class TStatElem : public TMURResElem {
    QOR_RES_ELEM(TStatElem)
public:
    using TMURResElem::TMURResElem;
    static std::string GetDataInfoOutfix() { return "Stat"; }
};
QOR_RES_ELEM_IMPL(TStatElem, TMURResElem)

class ResElemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string file = Folder.File("s.wsv");
        WriteSurveyFile(file, SmallSurveyData(false));
        Survey = OpenSurvey(file, Messages);
        // The hand-made masks below depend on this shape of the survey: one record set, whose five
        // records are spread over two waves.
        ASSERT_EQ(Survey->RecsetList().Count(), 1);
        ASSERT_EQ(Survey->WaveList()->Count(), 2);
        // The test classes stand in for the program's element classes of the same keys.
        ClearResElemClasses();
        RegisterResElemClass(TWavesElem::MetaClass());
        RegisterResElemClass(TStatElem::MetaClass());
    }
    // The registry is not part of the fixture, so it is emptied here; otherwise these classes
    // would still be registered when the next test starts.
    void TearDown() override { ClearResElemClasses(); }

    // Takes wave numbers counted from 1, while GetItem counts from 0: Waves({2}) adds item 1. An
    // empty vector gives a list without waves, not a null pointer.
    std::shared_ptr<TMUZWaveList> Waves(std::vector<int> numbers)
    {
        auto list = std::make_shared<TMUZWaveList>(Survey.get(), false, nullptr);
        for (int n : numbers)
            list->AddWave(Survey->WaveList()->GetItem(n - 1));
        return list;
    }

    // Members are destroyed in reverse order, so the survey goes before the message list it was
    // opened with and before the folder that holds its file.
    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    ScopedLanguage English{"enu"};
};

// Respondents 0..2 are in wave 1, 3..4 in wave 2.
bool InWaves(int record, const std::vector<int>& waves)
{
    // An empty list selects nobody. The second wave has no upper bound here, so callers must keep
    // to records 0 to 4.
    for (int w : waves)
        if ((w == 1 && record < 3) || (w == 2 && record >= 3))
            return true;
    return false;
}

TEST_F(ResElemsTest, ApplyLayerElemNarrowsTheFlagsAsComputedByHand)
{
    TKindPar<0> masked(Survey.get());
    TKindPar<1> unmasked(Survey.get());
    TKindPar<2> nothing(Survey.get());
    TMURDataBasedOn basedOn(Survey->RecsetList()[0]);
    struct TCase {
        const char* Name;
        TMURPar* Par;
        std::vector<int> Waves;
        bool WithBase;
        bool RestrictsBase;
        bool ExcludeMissing;
    };
    const TCase cases[] = {
        {"wave 1, no base", &masked, {1}, false, false, false},
        {"wave 2, base, missing kept", &masked, {2}, true, false, false},
        {"both waves, base narrowed, missing excluded", &masked, {1, 2}, true, true, true},
        {"wave 1, base narrowed, missing excluded", &masked, {1}, true, true, true},
        {"no wave, base kept, missing excluded", &masked, {}, true, false, true},
        {"a parameter without record masks", &unmasked, {1}, true, true, true},
        {"a parameter restricting nothing", &nothing, {1}, true, true, true},
    };
    // Each array has one byte per record. For wave 1 the flags become 1 1 0 0 0: record 2 is in
    // the wave but was already off, and narrowing never switches a record on.
    const TDynByteArr flags0{1, 1, 0, 1, 1};
    const TDynByteArr missing0{0, 1, 0, 0, 1};
    const TDynByteArr base0{1, 1, 1, 0, 1};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRes cell(Survey.get());
        cell.SetDataBasedOn(&basedOn);
        cell.ExcludeSysMis = c.ExcludeMissing;
        ASSERT_EQ(cell.RecsetIndex(), 0);
        TWavesElem elem(Survey.get(), 0, c.Par);
        elem.Waves = Waves(c.Waves);
        elem.Base = c.RestrictsBase;
        elem.SetRes(&cell);
        // The call goes through a reference, while the checks afterwards look at the element
        // itself, so the reference has to pass its preparation on to the target.
        TMURResElemRef ref(Survey.get(), &elem);

        TDynByteArr flags = flags0;
        TDynByteArr missing = missing0;
        TDynByteArr base = base0;
        bool removed = false;
        // The three arrays and the removed flag are changed in place, hence the fresh copies for
        // each case. Without a base a null pointer is passed, and the local base array must stay
        // as it was.
        cell.ApplyLayerElem(flags, missing, removed, 0, cell.Elems(), ref, c.WithBase ? &base : nullptr);

        // By hand: only a parameter with record masks narrows; the group of all cases of the
        // chosen waves selects their records and has no missing values of its own.
        TDynByteArr eFlags = flags0, eMissing = missing0, eBase = base0;
        bool eRemoved = false;
        if (c.Par == &masked) {
            for (int i = 0; i < 5; ++i) {
                const bool sel = InWaves(i, c.Waves);
                eFlags[i] = eFlags[i] && sel;
                if (c.WithBase) {
                    // The base is narrowed before missing records are taken out. In wave 1, record
                    // 4 is missing but has already left the base, so only record 1 sets the
                    // removed flag and the base ends as 1 0 1 0 0.
                    if (c.RestrictsBase)
                        eBase[i] = eBase[i] && sel;
                    if (c.ExcludeMissing) {
                        // This must look at the base before the next statement clears the record;
                        // afterwards no missing record would be left in the base to report.
                        if (eBase[i] && eMissing[i])
                            eRemoved = true;
                        eBase[i] = eBase[i] && !eMissing[i];
                    }
                }
            }
        }
        EXPECT_EQ(flags, eFlags);
        EXPECT_EQ(missing, eMissing);
        EXPECT_EQ(base, eBase);
        EXPECT_EQ(removed, eRemoved);
        // For the two parameters without record masks the element must stay unprepared, and their
        // arrays are expected back unchanged.
        EXPECT_EQ(elem.IsPrepared(), c.Par == &masked);
        if (c.Par == &masked) {
            // The group's own masks are freed; the element keeps its flags.
            ASSERT_NE(elem.Group(), nullptr);
            EXPECT_TRUE(elem.Group()->Membership().empty());
            int members = 0;
            for (int r = 0; r < 5; ++r)
                members += InWaves(r, c.Waves) ? 1 : 0;
            // The count outlives the freed masks and ignores the incoming flags: wave 1 gives 3,
            // although record 2 was off in flags0.
            EXPECT_EQ(elem.Group()->MemberCount, members);
            elem.Reset();
            EXPECT_FALSE(ref.IsPrepared());
        }
    }

    // Arrays that do not fit the record set are refused.
    TMURRes cell(Survey.get());
    cell.SetDataBasedOn(&basedOn);
    TWavesElem elem(Survey.get(), 0, &masked);
    elem.Waves = Waves({1});
    elem.SetRes(&cell);
    // Two entries against five records. The missing array has the right length, so the flags alone
    // cause the exception.
    TDynByteArr shortFlags{1, 1};
    TDynByteArr missing(5, 0);
    bool removed = false;
    EXPECT_THROW(cell.ApplyLayerElem(shortFlags, missing, removed, 0, cell.Elems(), elem, nullptr),
                 EQORException);
}

TEST_F(ResElemsTest, GroupCountsOverTheChosenWaves)
{
    TMUBRecset& recset = *Survey->RecsetList()[0];
    struct TCase {
        std::vector<int> Waves;
        TDynByteArr Membership;
    };
    const TCase cases[] = {
        {{1}, {1, 1, 1, 0, 0}},
        {{2}, {0, 0, 0, 1, 1}},
        {{1, 2}, {1, 1, 1, 1, 1}},
        {{}, {0, 0, 0, 0, 0}},
    };
    // One group serves all the cases, so each Compute has to replace the masks and counts left by
    // the one before.
    TMURGroup group(Survey.get(), nullptr);
    EXPECT_FALSE(group.HasElems());
    for (const TCase& c : cases) {
        auto waves = Waves(c.Waves);
        const std::int64_t members = group.Compute(waves.get(), nullptr, recset);
        EXPECT_EQ(group.Membership(), c.Membership);
        EXPECT_EQ(group.Missing(), TDynByteArr(5, 0));
        const auto expected = std::count(c.Membership.begin(), c.Membership.end(), 1);
        EXPECT_EQ(members, expected);
        // AllCount covers the records of the chosen waves, not the whole record set: for wave 1 it
        // is 3, not 5. With no missing values it equals the member count.
        EXPECT_EQ(group.AllCount, static_cast<double>(expected));
        EXPECT_EQ(group.WeightedMemberCount, static_cast<double>(expected));
        EXPECT_EQ(group.MissingCount, 0.0);
    }
    // A null wave list selects no record, just as an empty one does.
    EXPECT_EQ(group.Compute(nullptr, nullptr, recset), 0);
    // The copy is made through the base class, yet must come out as a whole TMURGroup; the cast
    // below relies on that.
    auto copy = CopyObject(static_cast<TMURSubPar&>(group));
    EXPECT_EQ(static_cast<TMURGroup&>(*copy).Membership(), group.Membership());
    group.FreeMasks();
    EXPECT_TRUE(group.Membership().empty());
    // The length comes from the argument, not from the record set computed before, and the new
    // masks start at zero.
    group.AllocMasks(3);
    EXPECT_EQ(group.Membership(), TDynByteArr(3, 0));
}

TEST_F(ResElemsTest, CopiesShareTheGroupAndReferencesForward)
{
    TKindPar<0> masked(Survey.get());
    auto elem = std::make_unique<TWavesElem>(Survey.get(), 3, &masked);
    // The outer vector has one entry per record set and the inner one a byte per record. They
    // exist before a group is built.
    EXPECT_EQ(elem->GetSelectedFlags().size(), 1u);
    EXPECT_EQ(elem->GetSelectedFlags()[0].size(), 5u);
    elem->BuildGroup();
    TMURGroup* group = elem->Group();
    auto copy = CopyObject(*elem);
    // The original goes first, so the group pointer taken above stays valid only if the copy
    // shares the ownership.
    elem.reset();
    // The copy still holds the group alive.
    ASSERT_EQ(copy->Group(), group);
    EXPECT_EQ(group->RecCount(), 0);

    // A group element never owns its parameter's group.
    TMURGroup parGroup(Survey.get(), nullptr);
    {
        TWavesElem byRef(Survey.get(), 0, &masked);
        // With false the element merely points at the group. It lives on the stack, so a delete by
        // the element or its copy at the end of this scope would be fatal.
        byRef.SetGroup(&parGroup, false);
        auto refCopy = CopyObject(byRef);
    }
    EXPECT_FALSE(parGroup.HasElems());

    TMURResElemRef ref(Survey.get(), copy.get());
    EXPECT_EQ(ref.GetPar(), &masked);
    EXPECT_EQ(ref.GetIndex(), 3);
    ref.SetIndex(4);
    EXPECT_EQ(copy->GetIndex(), 4);
    ref.SetPrepared(true);
    EXPECT_TRUE(copy->IsPrepared());
    // Addresses are compared: the reference hands out the target's own arrays, so a change through
    // one is seen through the other.
    EXPECT_EQ(&ref.GetSelectedFlags(), &copy->GetSelectedFlags());
    // The group is the exception to the forwarding: the target has one, but the reference answers
    // null.
    EXPECT_EQ(ref.Group(), nullptr);
    auto refCopy = CopyObject(ref);
    EXPECT_EQ(refCopy->Target(), copy.get());

    // The entries live on the stack or belong to the copy, so this list must not delete them.
    TMURResElemList list(false);
    TStatElem stat(Survey.get(), 0, nullptr);
    list.AddRef(&stat);
    list.AddRef(&ref);
    list.AddRef(copy.get());
    // The first match is the reference at position 1, and the answer is its target. The count of 2
    // below includes the same element twice, once through the reference and once directly.
    EXPECT_EQ(FindResElem(list, TWavesElem::MetaClass()), copy.get());
    EXPECT_EQ(CountResElems(list, TWavesElem::MetaClass()), 2);
    // Derived classes count too, so the base class matches all three entries.
    EXPECT_EQ(CountResElems(list, TMURResElem::MetaClass()), 3);
    EXPECT_EQ(GetTargetAt(list, 1), copy.get());
    EXPECT_EQ(list.GetElem(1), &ref);
    EXPECT_TRUE(stat.IsSameBlock(&stat));
    EXPECT_FALSE(stat.IsSameBlock(copy.get()));
    EXPECT_FALSE(stat.IsSameBlock(nullptr));
    // An element of a parameter without record masks has no flag arrays.
    TKindPar<1> unmasked(Survey.get());
    EXPECT_TRUE(TWavesElem(Survey.get(), 0, &unmasked).GetSelectedFlags().empty());
}

TEST_F(ResElemsTest, RegistryAndElementBlocks)
{
    struct TFind {
        const char* Key;
        const TMURResElemClass* Expected;
    };
    // A key must match as a whole, prefix and ending, apart from case: one letter too many or a
    // lacking prefix finds nothing.
    const TFind finds[] = {
        {"dataInfoQuestion", &TWavesElem::MetaClass()},
        {"DATAINFOQUESTION", &TWavesElem::MetaClass()},
        {"chartDataQuestion", &TWavesElem::MetaClass()},
        {"chartdatastat", &TStatElem::MetaClass()},
        {"dataInfoQuestions", nullptr},
        {"Question", nullptr},
    };
    for (const TFind& f : finds)
        EXPECT_EQ(FindResElemClass(f.Key), f.Expected) << f.Key;
    // Registering a class a second time must neither fail nor disturb the other entries.
    RegisterResElemClass(TWavesElem::MetaClass());
    EXPECT_EQ(FindResElemClass("dataInfoStat"), &TStatElem::MetaClass());

    TKindPar<1> par(Survey.get());
    TWavesElem withGUID(Survey.get(), 2, &par);
    withGUID.Value = 7;
    withGUID.StampSubParGUID(CreateGUID());
    TWavesElem plain(Survey.get(), 0, nullptr);
    plain.Value = -3;
    std::string out;
    withGUID.WriteDef(out, 0);
    plain.WriteDef(out, 0);
    // The first and last positions agree also when the text is absent; the next check rules that
    // out. The element without a GUID writes no such key.
    EXPECT_EQ(out.find("parSubGUID"), out.rfind("parSubGUID")); // only once
    EXPECT_NE(out.find("def dataInfoQuestion\r\n  parSubGUID = \"{"), std::string::npos);
    EXPECT_NE(out.find("def dataInfoQuestion\r\n  value = -3;\r\nend;"), std::string::npos);

    struct TCase {
        const char* Name;
        std::string Text;
        int Count;
        int Errors;
    };
    const std::string blocks = Win1250ToUtf8(out);
    // Each text closes with an extra "end;" for the enclosing block that the reader works through.
    // The unknown block is skipped with its nested block at the cost of one error, which leaves
    // two written blocks and the Stat one: 3. An unread key costs an error but the element stays.
    const TCase cases[] = {
        {"written blocks", blocks + "end;", 2, 0},
        {"an unknown block among known ones",
         "def dataInfoOdd value = 1; def inner end; end;\r\n" + blocks + "def chartDataStat end;\r\nend;", 3, 1},
        {"a key the class does not read", "def dataInfoQuestion value = 1; extra = 2; end;\r\n" + blocks + "end;", 3, 1},
        {"the text ends inside", "def dataInfoQuestion value = 1;", 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(c.Text, &msgs);
        // The scanner has to stand on the first token before the blocks are read.
        scanner->NextToken();
        TMURResElemList elems(true);
        try {
            // A text that breaks off may end in a fatal error. It is caught so that the elements
            // and errors gathered until then can still be checked.
            ReadDataInfoElems(elems, Survey.get(), *scanner);
        } catch (const EMsgList_FatalError&) {
        }
        EXPECT_EQ(elems.Count(), c.Count);
        EXPECT_EQ(msgs.CountOfKinds({&TQORMsgKind_Error}), c.Errors);
        if (c.Count >= 2 && c.Errors == 0) {
            auto* a = dynamic_cast<TWavesElem*>(elems.GetElem(0));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->ParSubGUID, withGUID.ParSubGUID);
            EXPECT_TRUE(a->TableDataInfo_ComparePrivate(withGUID));
            // The index is not part of the written block: the source had 2, the element read back
            // has -1. The GUID is what survives the round trip.
            EXPECT_EQ(a->GetIndex(), -1);
            EXPECT_TRUE(IsNullGUID(elems.GetElem(1)->ParSubGUID));
            EXPECT_TRUE(elems.GetElem(1)->TableDataInfo_ComparePrivate(plain));
        }
    }

    // CreateFrom takes the parameter, index, GUID and own values of the source.
    auto made = TWavesElem::MetaClass().CreateFrom(Survey.get(), &withGUID);
    EXPECT_EQ(made->GetPar(), &par);
    EXPECT_EQ(made->GetIndex(), 2);
    EXPECT_EQ(made->ParSubGUID, withGUID.ParSubGUID);
    EXPECT_TRUE(made->TableDataInfo_ComparePrivate(withGUID));
    // The parameter taken over has no record masks, so the new element gets no flag arrays.
    EXPECT_TRUE(made->GetSelectedFlags().empty());
}

} // namespace
