/*
 * Reads questions with their responses or response grids, evaluates responses over a recordset and
 * shows questions in the tree view. TMUZQuestion::ReadBody accepts either plain response blocks or
 * one grid, which goes to TMUZResponseAxisList::ReadBody; that reads the axes, checks them
 * together and has ExpandGrid append one generated response to the question for each combination
 * of axis responses. Both forms thus end in the question's response list. Checks and derived data
 * that need the complete block sit in the "finish" closures, handed over with the statement
 * readers.
 */
#include "datakit/questions.h"

#include "datakit/datakit_messages.h"
#include "datakit/question_tree.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "framework/delphi.h"

#include <algorithm>

namespace {

// "def" and a block name the reader knows but must refuse here have been consumed: reports
// the message at the name and skips the block.
void RefuseBlock(TMUVScanner& scanner, const TQORMsgClass& msg, const TQORTextPos& defPos)
{
    scanner.AddMsgAt(msg, MUZStartOfLastToken(scanner));
    scanner.SkipDefinition(defPos);
}

// The responses of a list, nested lists included, in order.
void CollectResponses(const TMUBResponseList& list, std::vector<TMUZResponse*>& out)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        TMUZSimpleDataObject* item = list.GetItem(i);
        if (auto* response = dynamic_cast<TMUZResponse*>(item))
            out.push_back(response);
        else if (auto* nested = dynamic_cast<TMUBResponseList*>(item))
            CollectResponses(*nested, out);
    }
}

// The pointers are borrowed and hold only as long as the list keeps its responses.
std::vector<TMUZResponse*> ResponsesOf(const TMUBResponseList& list)
{
    std::vector<TMUZResponse*> out;
    CollectResponses(list, out);
    return out;
}

// "def response" has been consumed: a new response under the list, read with the list as
// the scope of unique identifiers.
void ReadOneResponse(TMUVScanner& scanner, const TQORTextPos& defPos, TMUBResponseList& list,
                     bool columnsFixed, bool codesDefined)
{
    // The list owns the response from here on; the raw pointer only serves to fill it.
    auto* response = static_cast<TMUZResponse*>(list.AddChild(NewResponse(list.Survey(), &list)));
    response->ReadBody(scanner, defPos, columnsFixed, codesDefined, &list);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUZResponseAxis

TMUZResponseAxis::TMUZResponseAxis(TMUBSurveyBase* survey, TMUZDataObject* parent)
    : TMUZDataObject(survey, parent), Responses_(NewResponseList(survey, this))
{
}

TMUZResponseAxis::~TMUZResponseAxis() = default;

std::unique_ptr<TQORObject> TMUZResponseAxis::CreateCopy() const
{
    auto copy = std::make_unique<TMUZResponseAxis>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    // Replaces the empty list made by the constructor with a copy of its own, so the two axes
    // share no responses.
    copy->Responses_ = CopyObject(*Responses_);
    return copy;
}

void TMUZResponseAxis::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos)
{
    (void)pos;
    auto finish = [&] {
        if (Responses_->GetCount() == 0)
            scanner.AddMsgAt(TMUZError_ResponsesNotDefined, MUZStartOfLastToken(scanner));
        MUZCheckIDAndNameDefined(scanner, *this);
    };
    MUZReadBlockStatements(
        scanner,
        [&] {
            const TQORTextPos defPos = scanner.Token()->StartPos();
            scanner.NextToken();
            // Axis responses may name column texts and masks; their codes count as given.
            if (scanner.SkipKeyword("responseList"))
                Responses_->ReadBody(scanner, defPos, false, true, Responses_.get());
            else if (scanner.SkipKeyword("response"))
                ReadOneResponse(scanner, defPos, *Responses_, false, true);
            else
                MUZSkipUnknownBlock(scanner, defPos);
        },
        [&] {
            return MUZReadObjectIDAndTexts(scanner, *this);
        },
        finish);
}

// The first response speaks for the whole axis, which is right as long as CodesConsistent holds.
// An axis without responses has no codes and is therefore counted among the column axes.
bool TMUZResponseAxis::HasCodes() const
{
    const std::vector<TMUZResponse*> responses = ResponsesOf(*Responses_);
    return !responses.empty() && responses.front()->HasCodes();
}

// front() is used only inside the predicate, which does not run for an empty list; an axis without
// responses counts as consistent.
bool TMUZResponseAxis::CodesConsistent() const
{
    const std::vector<TMUZResponse*> responses = ResponsesOf(*Responses_);
    return std::all_of(responses.begin(), responses.end(), [&](const TMUZResponse* r) {
        return r->HasCodes() == responses.front()->HasCodes();
    });
}

// A response with neither would bring no codes and would also leave its "*" in the column mask
// unfilled.
bool TMUZResponseAxis::AllHaveCodesOrText() const
{
    const std::vector<TMUZResponse*> responses = ResponsesOf(*Responses_);
    return std::all_of(responses.begin(), responses.end(), [](const TMUZResponse* r) {
        return r->HasCodes() || !r->ColumnText.empty();
    });
}

// Axis responses must not bring columns of their own, because ExpandGrid derives the columns from
// the grid's mask. The test belongs before the expansion, which itself adds columns to the
// responses of a last axis that gives codes.
bool TMUZResponseAxis::NoColumns() const
{
    const std::vector<TMUZResponse*> responses = ResponsesOf(*Responses_);
    return std::none_of(responses.begin(), responses.end(), [](const TMUZResponse* r) {
        return (r->Columns && r->Columns->Count() > 0) || !r->ColumnMask.empty();
    });
}

// ---------------------------------------------------------------------------------------
// TMUZResponseAxisList

TMUZResponseAxisList::TMUZResponseAxisList(TMUBSurveyBase* survey) : Survey_(survey) {}

std::unique_ptr<TQORObject> TMUZResponseAxisList::CreateCopy() const
{
    auto copy = std::make_unique<TMUZResponseAxisList>(Survey_);
    copy->CopyItemsFrom(*this);
    copy->ColumnMask = ColumnMask;
    copy->CommonCodeSet = CommonCodeSet;
    copy->CommonCode = CommonCode;
    if (CommonRange)
        copy->CommonRange = CopyObject(*CommonRange);
    return copy;
}

TMUZResponseAxis* TMUZResponseAxisList::FindByID(const std::string& id) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->GetID() == id)
            return GetItem(i);
    return nullptr;
}

int TMUZResponseAxisList::CountCodeAxes() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->HasCodes() ? 1 : 0;
    return n;
}

int TMUZResponseAxisList::CountColumnAxes() const { return Count() - CountCodeAxes(); }

void TMUZResponseAxisList::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos,
                                    TMUZQuestion& question)
{
    (void)pos;
    bool commonGiven = false;

    // The checks of the whole grid and, when its mask fits, the generated responses.
    auto finish = [&] {
        const TQORTextPos at = MUZStartOfLastToken(scanner);
        const int codeAxes = CountCodeAxes();
        const int columnAxes = Count() - codeAxes;
        if (columnAxes == 0)
            scanner.AddMsgAt(TMUZError_AxisNotDefined, at);
        // Codes must come from exactly one source, an axis or the grid's common code or range. One
        // code axis together with a common code makes both sides true and is reported; no code
        // axis and no common code makes both false and is reported too.
        if ((codeAxes > 0) == commonGiven)
            scanner.AddMsgAt(TMUZError_NonColAxisLegalIffCodeRangeNotDefined, at);
        if (codeAxes > 1)
            scanner.AddMsgAt(TMUZError_AtMostOneNonColAxisAllowed, at);
        // The bound i + 1 leaves out the last axis, the one place where codes are allowed.
        for (int i = 0; i + 1 < Count(); ++i)
            if (GetItem(i)->HasCodes())
                scanner.AddMsgAt(TMUZError_OnlyLastAxisMayBeNonCol, at);
        if (codeAxes == 1)
            GetItem(Count() - 1)->Responses().CheckOverlaps(scanner);

        // The checks above only report and go on. From here a failure returns, because the
        // expansion needs a mask with one "*" for each column axis.
        if (ColumnMask.empty()) {
            scanner.AddMsgAt(TMUZError_ColMaskNotDefined, at);
            return;
        }
        if (std::count(ColumnMask.begin(), ColumnMask.end(), '*') != columnAxes) {
            scanner.AddMsgAt(TMUZError_ColMaskInvalidInGrid, at);
            return;
        }
        // A mask without "*" passes the comparison above when there are no column axes. Stopping
        // here also guarantees that an axis exists for GetItem(Count() - 1) below.
        if (columnAxes < 1)
            return;

        TMUBResponseList& responses = question.Responses();
        // Marks where the generated responses begin, so that responses already in the list would
        // not receive the common codes.
        const int firstNew = responses.GetCount();
        ExpandGrid(scanner, responses);

        // The grid's common codes go to every generated response and, when the last axis
        // gives columns, to that axis's own responses too.
        std::vector<TMUZResponse*> receivers;
        for (int i = firstNew; i < responses.GetCount(); ++i)
            if (TMUZResponse* r = responses.GetResponse(i))
                receivers.push_back(r);
        TMUZResponseAxis* last = GetItem(Count() - 1);
        if (last->IsColumnAxis())
            for (TMUZResponse* r : ResponsesOf(last->Responses()))
                receivers.push_back(r);
        for (TMUZResponse* r : receivers) {
            // With neither a common code nor a range, the generated responses keep the codes
            // copied from the last axis. Each receiver gets its own copy of a range.
            if (CommonCodeSet) {
                r->CodeValue = CommonCode;
                r->SingleCode = true;
            } else if (CommonRange) {
                r->RangeCodes = CopyObject(*CommonRange);
            }
        }

        for (int i = 0; i < Count(); ++i)
            GetItem(i)->Responses().BuildColumnGroups();
        responses.BuildColumnGroups();
        // Comes after the groups are built, since it changes the names of the groups and not those
        // of the responses.
        if (last->HasCodes())
            TrimGroupNames(responses);
    };

    MUZReadBlockStatements(
        scanner,
        [&] {
            const TQORTextPos defPos = scanner.Token()->StartPos();
            scanner.NextToken();
            if (scanner.SkipKeyword("responseAxis")) {
                auto* axis = static_cast<TMUZResponseAxis*>(
                    AddNew(std::make_unique<TMUZResponseAxis>(Survey_, &question)));
                axis->ReadBody(scanner, defPos);
                const TQORTextPos at = MUZStartOfLastToken(scanner);
                // One axis gets at most one of these messages, the first that applies. A faulty
                // axis stays in the list and still counts in the checks of the whole grid.
                if (!axis->NoColumns())
                    scanner.AddMsgAt(TMUZError_ColDefsInvalid, at);
                else if (!axis->AllHaveCodesOrText())
                    scanner.AddMsgAt(TMUZError_ColCodeDefsInvalid, at);
                else if (!axis->CodesConsistent())
                    scanner.AddMsgAt(TMUZError_ColCodeDefsInconsistent, at);
            } else {
                MUZSkipUnknownBlock(scanner, defPos);
            }
        },
        [&] {
            if (MUZKeyStandsHere(scanner, "columnMask")) {
                std::string s;
                if (scanner.ReadString("columnMask", s, false, true))
                    ColumnMask = s;
                return true;
            }
            if (MUZKeyStandsHere(scanner, "code") || MUZKeyStandsHere(scanner, "range")) {
                // Once a common code or range is in, another of either kind is reported and
                // skipped. A "code" whose number could not be read leaves the flag unset, so a
                // later one is still accepted.
                if (commonGiven) {
                    scanner.AddMsgAt(TMUZError_CodeAndRangeInvalid,
                                     scanner.Token()->StartPos());
                    scanner.SkipStatement(true);
                } else if (MUZKeyStandsHere(scanner, "code")) {
                    double value = 0;
                    if (scanner.ReadNumber("code", value)) {
                        CommonCode = value;
                        CommonCodeSet = true;
                        commonGiven = true;
                    }
                } else if (scanner.ReadKeyAssign("range")) {
                    CommonRange = std::make_unique<TMUVCodeList>();
                    ReadCodeList(*CommonRange, scanner, &TMUVTokenInstrSep);
                    commonGiven = true;
                }
                return true;
            }
            return false;
        },
        finish);
}

void TMUZResponseAxisList::ExpandGrid(TMUVScanner& scanner, TMUBResponseList& responses)
{
    (void)scanner;
    const int last = Count() - 1;
    if (last < 0)
        return;
    // Depth first over the axes: the identifier path grows at its front (the deepest axis
    // first), the name path at its end, and each column text fills the next "*".
    auto walk = [&](auto& self, int d, const std::string& idPath, const std::string& namePath,
                    const std::string& mask, std::uint8_t attributes) -> void {
        // With response a (name A) on the first axis and b (name B) on the second, the identifier
        // path grows from "a" to "b.a" and the name from "<*>A" to "<*>A<*> - <*>B"; the generated
        // response gets the identifier "rb.a". Axes with 2 and 3 responses give 6 such responses.
        for (TMUZResponse* r : ResponsesOf(GetItem(d)->Responses())) {
            const std::string id = r->ID + (idPath.empty() ? "" : "." + idPath);
            const std::string name =
                namePath + (namePath.empty() ? "" : "<*> - ") + "<*>" + r->Name;
            // Each response works on its own copy, so its siblings start from the same mask. With
            // the mask "a*b*" and the texts "1" and "2", the first axis gives "a1b*" and the
            // second "a1b2": the order of the axes is the order of the stars.
            std::string cellMask = mask;
            if (!r->ColumnText.empty())
                if (const size_t star = cellMask.find('*'); star != std::string::npos)
                    cellMask.replace(star, 1, r->ColumnText);
            // A generated response carries the attributes of the responses on its path combined.
            const std::uint8_t bits = attributes | r->Attributes;
            if (d < last) {
                self(self, d + 1, id, name, cellMask, bits);
                continue;
            }
            std::unique_ptr<TMUBRecsetCol> col = NewRecsetCol(Survey_, cellMask);
            std::unique_ptr<TMUZResponse> cell;
            // A response with column text only chooses a column, so the new response starts empty
            // and gets the grid's common codes later. One without text brings the codes itself, so
            // the new response starts as its copy.
            if (!r->ColumnText.empty()) {
                cell = std::make_unique<TMUZResponse>(Survey_, &responses);
            } else {
                if (!r->Columns)
                    r->Columns = std::make_unique<TMUBRecsetColList>(Survey_);
                // The axis response gathers the column of each combination it takes part in; the
                // copy is needed because the column itself moves into the generated response
                // below.
                r->Columns->AddNew(CopyObject(*col));
                cell = CopyObject(*r);
            }
            cell->ID = "r" + id;
            cell->Name = name;
            // A fresh list, since a copied response would otherwise bring along the columns
            // gathered at the axis so far.
            cell->Columns = std::make_unique<TMUBRecsetColList>(Survey_);
            cell->Columns->AddNew(std::move(col));
            cell->Attributes = bits;
            responses.AddChild(std::move(cell));
        }
    };
    // The lambda receives itself as an argument because it cannot use its own name while its type
    // is still being deduced.
    walk(walk, 0, "", "", ColumnMask, 0);
}

void TMUZResponseAxisList::TrimGroupNames(TMUBResponseList& responses)
{
    static const std::string separator = "<*> - ";
    for (TMUZResponse* r : ResponsesOf(responses)) {
        TMUZResponse* group = r->GetColumnGroup();
        if (!group)
            continue;
        // Cutting at the last separator turns "<*>A<*> - <*>B" into "<*>A", which drops the part
        // naming the code. A name without a separator stays as it is.
        const size_t at = group->Name.rfind(separator);
        if (at != std::string::npos)
            group->Name.erase(at);
    }
}

// ---------------------------------------------------------------------------------------
// The survey base's question factory

std::unique_ptr<TMUZDataObject> TMUBSurveyBase::CreateQuestion(TMUZDataObject* parent)
{
    // Lets ReadTreeBlock create questions through the base type alone; the caller takes ownership
    // and attaches the result.
    return std::make_unique<TMUZQuestion>(this, parent);
}

// ---------------------------------------------------------------------------------------
// TMUZQuestion

TMUZQuestion::TMUZQuestion(TMUBSurveyBase* survey, TMUZDataObject* parent)
    : TMUZDataObject(survey, parent),
      Axes_(std::make_unique<TMUZResponseAxisList>(survey)),
      Responses_(NewResponseList(survey, this))
{
}

TMUZQuestion::~TMUZQuestion() = default;

std::unique_ptr<TQORObject> TMUZQuestion::CreateCopy() const
{
    auto copy = std::make_unique<TMUZQuestion>(Survey(), nullptr);
    copy->CopyContentFrom(*this);
    copy->Axes_ = CopyObject(*Axes_);
    copy->Responses_ = CopyObject(*Responses_);
    copy->Scale = Scale;
    copy->Grid_ = Grid_;
    return copy;
}

void TMUZQuestion::ReadBody(TMUVScanner& scanner, const TQORTextPos& pos, TMUZModule* root)
{
    (void)pos;
    // Set even when a response block leaves no response behind, so a grid after such a block is
    // still refused.
    bool responsesGiven = false;

    auto finish = [&] {
        // Grid questions are left out here and below: the axis list has already run its own checks
        // and built the column groups.
        if (!Grid_ && Responses_->GetCount() == 0)
            scanner.AddMsgAt(TMUZError_ResponsesNotDefined, MUZStartOfLastToken(scanner));
        if (!Grid_ && Responses_->GetCount() > 0) {
            if (Survey() && Survey()->GetStrictCheck())
                Responses_->CheckOverlaps(scanner);
            if (Scale != TMUZScale::Interval) {
                // Responses without the attribute receive it silently; one that already had it
                // leads to a warning, given once for the question. As each response is visited
                // once, the warning cannot stem from a bit set by this loop.
                bool warned = false;
                for (TMUZResponse* r : ResponsesOf(*Responses_)) {
                    if (!r->HasAttr(MUZAttr_NoMean)) {
                        r->Attributes |= MUZAttr_NoMean;
                    } else if (!warned) {
                        scanner.AddTextMsgAt(MUZStartOfLastToken(scanner), TQORMsgKind_Warning,
                                             TMUZText_NoMeanNotInterval);
                        warned = true;
                    }
                }
            }
            Responses_->BuildColumnGroups();
        }
        MUZCheckIDAndNameDefined(scanner, *this);
    };

    MUZReadBlockStatements(
        scanner,
        [&] {
            const TQORTextPos defPos = scanner.Token()->StartPos();
            scanner.NextToken();
            if (scanner.SkipKeyword("responseGrid")) {
                // A second grid would generate every response again.
                if (Grid_) {
                    RefuseBlock(scanner, TMUZError_DefInvalidInMultiAxis, defPos);
                } else if (responsesGiven || Responses_->GetCount() > 0) {
                    RefuseBlock(scanner, TMUZError_DefInvalidInSingleAxis, defPos);
                } else {
                    // Set before the axes are read, so a grid with errors still settles the form
                    // of the question and later response blocks are refused.
                    Grid_ = true;
                    Axes_->ReadBody(scanner, defPos, *this);
                }
            } else if (scanner.SkipKeyword("responseList")) {
                if (Grid_) {
                    RefuseBlock(scanner, TMUZError_DefInvalidInMultiAxis, defPos);
                } else {
                    responsesGiven = true;
                    Responses_->ReadBody(scanner, defPos, true, false, Responses_.get());
                }
            } else if (scanner.SkipKeyword("response")) {
                if (Grid_) {
                    RefuseBlock(scanner, TMUZError_DefInvalidInMultiAxis, defPos);
                } else {
                    responsesGiven = true;
                    ReadOneResponse(scanner, defPos, *Responses_, true, false);
                }
            } else {
                MUZSkipUnknownBlock(scanner, defPos);
            }
        },
        [&] {
            if (MUZKeyStandsHere(scanner, "id")) {
                std::string id;
                if (scanner.ReadIdentifier("id", id) && !id.empty()) {
                    ID = id;
                    // Question identifiers are unique over the whole tree.
                    TMUZSimpleDataObject* found =
                        root ? root->FindObject(DataClassOf<TMUZQuestion>(), ID) : nullptr;
                    // The question is already in the tree under this identifier, so the search may
                    // return the question itself, which is no clash.
                    if (found && found != this)
                        scanner.AddMsgAt(TMUBError_IDNotUnique, MUZStartOfLastToken(scanner));
                }
                return true;
            }
            if (MUZKeyStandsHere(scanner, "scale")) {
                scanner.ReadKeyAssign("scale");
                // Taken before the word is consumed, so that the message points at it. An unknown
                // word leaves the scale unchanged.
                const TQORTextPos wordPos = scanner.Token()->StartPos();
                std::string word;
                if (scanner.ParseIdentifier(word)) {
                    if (SameText(word, "nominal"))
                        Scale = TMUZScale::Nominal;
                    else if (SameText(word, "ordinal"))
                        Scale = TMUZScale::Ordinal;
                    else if (SameText(word, "interval"))
                        Scale = TMUZScale::Interval;
                    else
                        scanner.AddMsgAt(TMUVMsgError_UnknownKey, wordPos);
                    scanner.ExpectToken(TMUVTokenInstrSep,
                                        TMUVMsgError_InstrSepExpected, false);
                }
                return true;
            }
            return MUZReadObjectTexts(scanner, *this);
        },
        finish);
}

void TMUZQuestion::EvaluateResponses(const TMUBResponseList& responses, TDynByteArr& matches,
                                     TMUBRecset& recset, TDynByteArr& noAnswer)
{
    const std::vector<TMUZResponse*> list = ResponsesOf(responses);
    if (list.empty()) {
        // Without responses no record matches and each counts as unanswered: 3 records give
        // matches 0, 0, 0 and noAnswer 1, 1, 1. A negative count is raised to 0 first, as the
        // conversion to size_t would make it huge.
        const size_t count = static_cast<size_t>(std::max(recset.GetRecCount(), 0));
        matches.assign(count, 0);
        noAnswer.assign(count, 1);
        return;
    }
    // One loaded copy of each column serves all the responses; it goes when the list goes.
    TMUBRecsetColList columns(Survey());
    // The responses register their columns before LoadAll runs, and evaluation starts only after
    // it, so the loaded list is complete for each of them.
    for (const TMUZResponse* r : list)
        r->AddColumnsTo(columns);
    columns.LoadAll();
    bool first = true;
    for (TMUZResponse* r : list) {
        // The same two arrays pass through all the calls, so a later response meets the results of
        // those before it; the flag tells the first call that there are none yet.
        r->EvaluateRecords(matches, noAnswer, first, columns, recset);
        first = false;
    }
}

int TMUZQuestion::GetImageIndex() const
{
    // Several axes take precedence over several column sets. A grid with a single axis does not
    // stop here and is judged by its columns.
    if (Axes_->Count() > 1)
        return 4;
    if (Responses_->HasSeveralColumnSets())
        return 3;
    return 1;
}

TMUZTreeNode* TMUZQuestion::AddToTreeView(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                          bool expanded)
{
    TMUZTreeNode* node = TMUZDataObject::AddToTreeView(view, parentNode, expanded);
    // Set after the base class has made the node, so that the question's own image prevails.
    view.SetImageIndex(node, GetImageIndex());
    view.SetSelectedIndex(node, GetImageIndex());
    return node;
}

TMUZTreeNode* TMUZQuestion::AddToTreeViewSelected(TMUZTreeViewSink& view, TMUZTreeNode* parentNode,
                                                  const TQORObjectList& selection, bool expanded,
                                                  bool whole)
{
    const bool selected = selection.IndexOf(this) >= 0;
    if (whole && selected)
        return AddToTreeView(view, parentNode, expanded);
    // Objects below an unselected question are not asked, unlike those below a module.
    if (!selected)
        return nullptr;
    TMUZTreeNode* node = view.AddNode(parentNode, GetName(), this);
    view.SetImageIndex(node, GetImageIndex());
    view.SetSelectedIndex(node, GetImageIndex());
    return node;
}

// Goes by the number of axes and not by Grid_, so a question whose grid has a single axis does not
// count as a grid question here or in CollectGridQuestions.
bool TMUZQuestion::IsGridQuestion() const { return Axes_->Count() > 1; }

bool TMUZQuestion::UsesRecset(const TMUBRecset* recset) const
{
    // The first column stands for its whole response: further columns are not compared, and
    // responses without columns are passed over. The recordset must be the same object, not merely
    // an equal one.
    for (const TMUZResponse* r : ResponsesOf(*Responses_))
        if (r->Columns && r->Columns->Count() > 0 && r->Columns->GetItem(0)->Recset() == recset)
            return true;
    return false;
}

int TMUZQuestion::GetColumnGroupCount() const { return Responses_->GetColumnGroupCount(); }
