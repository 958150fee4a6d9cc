/*
 * Runs a table of key definitions over scanned definition text, building a tree of nodes and,
 * where a class and property of matching name can be found, creating and filling objects below the
 * target. TMUVParser::Parse hands the scanner, languages and flags down the grammar, then the root
 * reads items up to the end of the text. Blocks recurse through ParseContents, ParseItem and
 * ParseKeyedDef back to Parse. The scanner's current token is the shared state: a key must be
 * consumed before its block is parsed, since the block takes its name from the previous token.
 * Errors become positioned messages and reading goes on, except for the message list's fatal stop.
 */
#include "deflang/grammar.h"

#include "framework/delphi.h"
#include "framework/properties.h"

namespace {

// Two blanks per level; a negative indent counts as 0.
std::string Indentation(int indent) { return std::string(static_cast<size_t>(indent > 0 ? indent : 0) * 2, ' '); }

// Nodes own their tokens, so they need a copy that outlives the scanner's moves. The cast relies
// on a token's CreateCopy returning a token again; null gives null.
std::unique_ptr<TQORToken> CopyToken(const TQORToken* token)
{
    if (!token)
        return nullptr;
    std::unique_ptr<TQORObject> copy = token->CreateCopy();
    return std::unique_ptr<TQORToken>(static_cast<TQORToken*>(copy.release()));
}

bool AtEnd(const TMUVScanner& scanner) { return scanner.Token()->IsA(TQORTokenEOF::Class); }

void AppendToLastLine(TDynStringArr& lines, const std::string& text)
{
    if (lines.empty())
        lines.push_back(text);
    else
        lines.back() += text;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TMUVDef

TMUVDef::TMUVDef(std::string key, TMUVDefFlags flags)
    : Flags(flags), Key(std::move(key)), KeyUpper(AnsiUpperCase(Key))
{
}

void TMUVDef::SetReportUnknownKeys(bool flag) { ReportUnknownKeys = flag; }

std::string TMUVDef::GetPropName() const { return PropName.empty() ? Key : PropName; }

// Without a scanner there is nowhere to report, so the exception is dropped. An EQORException
// supplies its raw message and arguments, which are combined here; other exceptions have only
// their what() text.
void TMUVDef::RecordException(const std::exception& e, const TQORTextPos& pos) const
{
    if (!Scanner)
        return;
    if (const auto* qe = dynamic_cast<const EQORException*>(&e))
        Scanner->AddTextMsgAt(pos, TQORMsgKind_Error, FillPlaceholders(qe->RawMessage(), qe->Args()));
    else
        Scanner->AddTextMsgAt(pos, TQORMsgKind_Error, e.what());
}

// ---------------------------------------------------------------------------------------
// TMUVDefList

void TMUVDefList::SetReportUnknownKeys(bool flag)
{
    ReportUnknownKeys = flag;
    for (int i = 0; i < Count(); ++i)
        GetDef(i)->SetReportUnknownKeys(flag);
}

// Reports at most one omission, the first mandatory key in grammar order that has no child node.
// The message goes to the token consumed last (for a properly closed block its ";"), because the
// current token already belongs to what follows.
void TMUVDefList::CheckMandatory(TMUVNodeComplex& node) const
{
    for (int i = 0; i < Count(); ++i) {
        const TMUVDef* def = GetDef(i);
        if (!def->HasFlag(dfMandatory) || NodeHasChild(node, def->Key))
            continue;
        if (Scanner) {
            const TQORToken* prev = Scanner->PrevToken() ? Scanner->PrevToken() : Scanner->Token();
            Scanner->AddMsgFmtAt(TMUVMsgError_MandatoryDefOmitted, prev->StartPos(),
                                 {AnsiLowerCase(def->Key)});
        }
        return;
    }
}

void TMUVDefList::ParseAll(TQORObject* target, TMUVDefComplex* owner, TMUVNodeComplex& node)
{
    while (!AtEnd(*Scanner)) {
        const std::int32_t startPos = Scanner->Token()->StartPos().Pos;
        if (!ParseItem(target, owner, node) && !AtEnd(*Scanner)) {
            // In lenient mode the first item that is not recognised ends the reading without a
            // message, and the scanner stays on it so that the caller can continue from there.
            if (Lenient)
                return;
            // In strict mode ParseItem deals with unknown keys itself, so this is reached for a
            // token that can begin no item, such as a stray ";" or "end".
            if (ReportUnknownKeys)
                Scanner->AddMsgAt(TMUVMsgError_UnknownKey, Scanner->Token()->StartPos());
            Scanner->SkipStatement(false);
        }
        // Guards against an endless loop: if neither the item nor the recovery moved the scanner,
        // the position is reported and skipped. SkipStatement stops before a "def", so one token
        // is forced past when even that leaves the position unchanged.
        if (!AtEnd(*Scanner) && Scanner->Token()->StartPos().Pos == startPos) {
            Scanner->AddMsgAt(TMUVMsgError_Unknown, Scanner->Token()->StartPos());
            Scanner->SkipStatement(false);
            if (!AtEnd(*Scanner) && Scanner->Token()->StartPos().Pos == startPos)
                Scanner->NextToken();
        }
    }
}

// Returns true when the item was dealt with, which includes unknown items that were reported and
// skipped. False means that nothing was consumed: the token begins no item, or the list is lenient
// and does not know the key.
bool TMUVDefList::ParseItem(TQORObject* target, TMUVDefComplex* owner, TMUVNodeComplex& node)
{
    const TQORToken* token = Scanner->Token();
    if (token->IsA(TMUVTokenDefStart)) {
        // The position and the copy are taken before NextToken, since both are needed after the
        // scanner has left "def".
        const TQORTextPos startPos = token->StartPos();
        std::unique_ptr<TQORToken> defCopy = CopyToken(token);
        Scanner->NextToken();
        if (Scanner->Token()->IsA(TQORTokenIdentifier::Class)) {
            if (ParseKeyedDef(true, std::move(defCopy), target, owner, node))
                return true;
            if (Lenient) {
                // ParseKeyedDef consumes nothing when it fails, so one step back is enough to
                // stand on "def" again.
                Scanner->StepBack();
                return false;
            }
            Scanner->SkipDefinition(startPos);
            return true;
        }
        Scanner->AddMsgAt(TMUVMsgError_IdentifierExpected, Scanner->Token()->StartPos());
        Scanner->SkipDefinition(startPos);
        return true;
    }
    if (token->IsA(TQORTokenIdentifier::Class)) {
        if (ParseKeyedDef(false, CopyToken(token), target, owner, node))
            return true;
        if (Lenient)
            return false;
        // The unknown key was already reported by ParseKeyedDef if reporting is on; the flag here
        // asks for a message about a missing ";" as well.
        Scanner->SkipStatement(true);
        return true;
    }
    return false;
}

// Finds the definition for the key at the cursor and lets it parse the rest. Block and plain keys
// are matched separately, so the same word may serve as both; the first match in the list wins.
// True says that the key was known, not that its value was good.
bool TMUVDefList::ParseKeyedDef(bool blockKind, std::unique_ptr<TQORToken> tokenCopy,
                                TQORObject* target, TMUVDefComplex* owner, TMUVNodeComplex& node)
{
    const std::string upper = AnsiUpperCase(Scanner->Token()->GetText());
    for (int i = 0; i < Count(); ++i) {
        TMUVDef* def = GetDef(i);
        if (def->IsBlock() != blockKind || def->KeyUpper != upper)
            continue;
        // Both checks report at the current token, so they must run before the key is consumed.
        // NextToken then makes the key the previous token, where TMUVDefComplex::Parse looks for
        // it.
        CheckDefOrder(i, owner, node);
        CheckDefRepeated(*def, node);
        Scanner->NextToken();
        def->Parse(target, &node, std::move(tokenCopy));
        return true;
    }
    // A block that may contain its own kind is not in its own child list, so it is matched here
    // through the owner. Passing Count() as the index means that no key counts as later, and such
    // a block is never out of order.
    if (blockKind && owner && owner->HasFlag(dfNested) && owner->KeyUpper == upper) {
        CheckDefOrder(Count(), owner, node);
        CheckDefRepeated(*owner, node);
        Scanner->NextToken();
        owner->Parse(target, &node, std::move(tokenCopy));
        return true;
    }
    if (ReportUnknownKeys && !Lenient)
        Scanner->AddMsgAt(TMUVMsgError_UnknownKey, Scanner->Token()->StartPos());
    return false;
}

// An item is out of order when the node already holds a key that stands later in the list. With
// the children a, b, c and b already read, an "a" (index 0) finds b at index 1 and is reported
// against it; further late keys are not listed.
void TMUVDefList::CheckDefOrder(int index, TMUVDefComplex* owner, TMUVNodeComplex& node) const
{
    if (!Ordered)
        return;
    const TQORTextPos at = Scanner->Token()->StartPos();
    for (int i = index + 1; i < Count(); ++i) {
        const TMUVDef* later = GetDef(i);
        if (NodeHasChild(node, later->Key)) {
            Scanner->AddMsgFmtAt(TMUVMsgError_IncorrectOrder, at, {AnsiLowerCase(later->Key)});
            break;
        }
    }
    // Blocks nested into a block of their own kind come after all its other children.
    if (index < Count() && owner && !owner->Key.empty() && NodeHasChild(node, owner->Key))
        Scanner->AddMsgFmtAt(TMUVMsgError_IncorrectOrder, at, {AnsiLowerCase(owner->Key)});
}

void TMUVDefList::CheckDefRepeated(const TMUVDef& def, TMUVNodeComplex& node) const
{
    if (def.HasFlag(dfUnique) && NodeHasChild(node, def.Key))
        Scanner->AddMsgAt(TMUVMsgError_UniqueKeyRepeated, Scanner->Token()->StartPos());
}

// Decorations are nested from the inside out. In an ordered list an optional, repeatable "Title"
// becomes "{ [ title ] }"; in an unordered one a mandatory, unique "Title" becomes "title (1)",
// followed by " |" unless it is the last. The not-blank mark replaces the weaker not-empty one.
void TMUVDefList::WriteGrammar(TDynStringArr& lines, int indent) const
{
    for (int i = 0; i < Count(); ++i) {
        const TMUVDef* def = GetDef(i);
        std::string item = AnsiLowerCase(def->Key);
        if (def->HasFlag(dfUnique))
            item += " (1)";
        if (def->HasFlag(dfInherit))
            item += " (inherit)";
        if (def->HasFlag(dfIgnore))
            item += " (ignore)";
        if (def->HasFlag(dfNotBlank))
            item += " (<>\" *\")";
        else if (def->HasFlag(dfNotEmpty))
            item += " (<>\"\")";
        if (!def->HasFlag(dfMandatory))
            item = "[ " + item + " ]";
        if (Ordered && !def->HasFlag(dfUnique))
            item = "{ " + item + " }";
        if (!Ordered && i + 1 < Count())
            item += " |";
        lines.push_back(Indentation(indent) + item);
    }
}

// ---------------------------------------------------------------------------------------
// TMUVDefComplex

TMUVDefComplex::TMUVDefComplex(std::string key, TMUVDefFlags flags, std::string classPrefix)
    : TMUVDef(std::move(key), flags), ClassPrefix(std::move(classPrefix))
{
    Children.Ordered = HasFlag(dfOrdered);
}

void TMUVDefComplex::SetReportUnknownKeys(bool flag)
{
    TMUVDef::SetReportUnknownKeys(flag);
    Children.SetReportUnknownKeys(flag);
}

std::string TMUVDefComplex::GetPropName() const
{
    if (!PropName.empty())
        return PropName;
    return ClassSuffix.empty() ? Key : ClassSuffix;
}

// With the prefix "MUV", the key "Page" and no suffix this gives "TMUVPage". The class must be
// registered under this name for BindObject to create objects.
std::string TMUVDefComplex::GetClassName() const
{
    return "T" + ClassPrefix + (ClassSuffix.empty() ? Key : ClassSuffix);
}

void TMUVDefComplex::WriteGrammar(TDynStringArr& lines, int indent) const
{
    const std::string k = AnsiLowerCase(Key);
    const std::string rule = Indentation(indent) + k + " ::= \"def\" \"" + k + "\" " + k +
                             "_fields \"end\" \";\" .";
    // A block kind reachable from several parents is written once. The comparison is on the whole
    // rule line, so blocks sharing a key at the same indent share the first one's rule.
    for (const auto& line : lines)
        if (line == rule)
            return;
    if (!lines.empty() && !lines.back().empty())
        lines.emplace_back();
    lines.push_back(rule);
    lines.push_back(Indentation(indent) + k + "_fields ::=");
    if (!Children.Ordered)
        lines.push_back(Indentation(indent) + "{");
    Children.WriteGrammar(lines, indent + 1);
    if (HasFlag(dfNested))
        lines.push_back(Indentation(indent + 1) + "[ " + k + " ]");
    if (!Children.Ordered)
        lines.push_back(Indentation(indent) + "}");
    // The full stop goes on the last line written, which is the closing brace of an unordered list
    // or the last field of an ordered one.
    AppendToLastLine(lines, " .");
    lines.emplace_back();
    for (int i = 0; i < Children.Count(); ++i)
        Children.GetDef(i)->WriteGrammar(lines, indent);
}

// Finds or creates the object that the block fills. Null is a normal result, for a null target, an
// unknown class or a missing list property: the block is then parsed into the tree alone. The
// returned pointer is borrowed; the target's property or list owns the object.
TQORObject* TMUVDefComplex::BindObject(TQORObject* target)
{
    if (!target)
        return nullptr;
    const TQORClass* cls = FindClassByName(GetClassName());
    if (!cls)
        return nullptr;
    auto* owner = dynamic_cast<TQORPersistent*>(target);
    const std::string propName = GetPropName();
    // A unique block reuses the object its property already holds, so a repeated block writes into
    // the same object instead of replacing it.
    if (HasFlag(dfUnique)) {
        TQORObject* held = GetObjectProp(*target, propName);
        if (held)
            return held;
        std::unique_ptr<TQORPersistent> created = cls->Create(owner);
        if (!created)
            return nullptr;
        SetObjectProp(*target, propName, std::unique_ptr<TQORObject>(created.release()));
        return GetObjectProp(*target, propName);
    }
    // Repeatable blocks go into a list property named after the block, so "Page" looks for
    // "PageList". The raw pointer is kept because the list takes over ownership.
    TQORObjectList* list = GetObjectListProp(*target, propName + "List");
    if (!list)
        return nullptr;
    std::unique_ptr<TQORPersistent> created = cls->Create(owner);
    if (!created)
        return nullptr;
    TQORPersistent* raw = created.get();
    list->Add(std::unique_ptr<TQORObject>(created.release()));
    raw->ReservedHook(*list);
    return raw;
}

// Gives the new object default values for the keys marked dfInherit, each from the nearest owner
// up the chain that has a property of that name. Parse calls this before reading the contents, so
// that a value written in the block replaces the inherited one.
void TMUVDefComplex::InheritFromOwners(TQORObject& object, const TQORToken& nameToken)
{
    if (HasFlag(dfIgnore))
        return;
    auto* persistent = dynamic_cast<TQORPersistent*>(&object);
    if (!persistent)
        return;
    for (int i = 0; i < Children.Count(); ++i) {
        const TMUVDef* child = Children.GetDef(i);
        if (!child->HasFlag(dfInherit))
            continue;
        // The property name can differ from the key: "Type" is looked up as "kind", and a key that
        // is both unique and a list gets "Set" appended, so "Days" becomes "DAYSSet".
        std::string name = child->KeyUpper == "TYPE" ? std::string("kind") : child->KeyUpper;
        if (child->HasFlag(dfUnique) && child->HasFlag(dfList))
            name += "Set";
        TQORPersistent* source = persistent->Owner();
        const TQORPropInfo* sourceProp = nullptr;
        for (; source; source = source->Owner())
            if ((sourceProp = FindPropInfo(*source, name)) != nullptr)
                break;
        if (!source)
            continue;
        try {
            // Plain values are copied directly and single objects are cloned with the new object
            // as their owner; other object kinds, such as lists, are not inherited.
            if (!sourceProp->IsObjectKind()) {
                CopyPropValue(*sourceProp, *source, object);
            } else if (sourceProp->Kind == TQORPropKind::Object && sourceProp->ObjectClass) {
                const TQORPropInfo& targetProp = GetPropInfo(object, name);
                if (targetProp.Kind == TQORPropKind::Object && targetProp.CopyObject) {
                    // The copy is made before the held object is released, so an exception while
                    // copying leaves the target property as it was.
                    std::unique_ptr<TQORObject> copy =
                        targetProp.CopyObject(sourceProp->GetObject(*source), persistent);
                    SetObjectProp(object, name, nullptr); // the held object goes first
                    SetObjectProp(object, name, std::move(copy));
                }
            }
        } catch (const EMsgList_FatalError&) {
            // The fatal stop has to reach the caller. Other exceptions are recorded at the block's
            // name, and the loop goes on with the next inherited key.
            throw;
        } catch (const std::exception& e) {
            RecordException(e, nameToken.StartPos());
        }
    }
}

// Reads items until "end" or the end of the text. Both leave the loop normally, so the caller
// still checks mandatory keys; a block cut off by the end of the text has no EndDefToken.
void TMUVDefComplex::ParseContents(TQORObject* object, TMUVNodeComplex& node)
{
    for (;;) {
        const TQORToken* token = Scanner->Token();
        if (token->IsA(TMUVTokenDefEnd)) {
            node.EndDefToken = CopyToken(token);
            Scanner->NextToken();
            if (Scanner->Token()->IsA(TMUVTokenInstrSep)) {
                node.EndToken = CopyToken(Scanner->Token());
                Scanner->NextToken();
            } else {
                // The message goes right behind "end", where the ";" belongs, and the block still
                // counts as closed.
                Scanner->AddMsgAt(TMUVMsgError_InstrSepExpected, node.EndDefToken->EndPos());
            }
            break;
        }
        if (token->IsA(TQORTokenEOF::Class)) {
            Scanner->AddMsgAt(TMUVMsgError_DefEndExpected, token->StartPos());
            break;
        }
        const std::int32_t startPos = token->StartPos().Pos;
        // Child lists are never lenient after BindGrammar, so false means a token that is neither
        // "def" nor an identifier. It is passed alone, which makes a stray "5 = 3;" take one round
        // for each of its four tokens.
        if (!Children.ParseItem(object, this, node)) {
            Scanner->AddMsgAt(TMUVMsgError_UnknownKey, Scanner->Token()->StartPos());
            Scanner->NextToken();
        }
        // Every round has to move the scanner, or the loop would not end.
        if (!AtEnd(*Scanner) && Scanner->Token()->StartPos().Pos == startPos) {
            Scanner->AddMsgAt(TMUVMsgError_UnknownKey, Scanner->Token()->StartPos());
            Scanner->NextToken();
        }
    }
}

void TMUVDefComplex::Parse(TQORObject* target, TMUVNodeComplex* parentNode,
                           std::unique_ptr<TQORToken> tokenCopy)
{
    // The caller has just consumed the name. This pointer is used only until the contents are
    // read; the node keeps a copy.
    const TQORToken* nameToken = Scanner->PrevToken();
    // The level of this block: the root's children are on the first.
    int depth = 0;
    // Counts the ancestors including the root node: a block directly under the root has depth 1,
    // and one inside 127 other blocks has 128 and is still accepted. The next level gives 129 and
    // is skipped without a node or an object. The loop condition stops counting at 129.
    for (const TMUVNodeComplex* p = parentNode; p && depth <= MUVMaxBlockDepth; p = p->Parent)
        ++depth;
    if (depth > MUVMaxBlockDepth) {
        const TQORTextPos start = tokenCopy ? tokenCopy->StartPos() : nameToken->StartPos();
        Scanner->AddMsgAt(TMUVMsgError_NestedTooDeep, start);
        Scanner->SkipDefinition(start);
        return;
    }
    TQORObject* object = nullptr;
    try {
        object = BindObject(target);
    } catch (const EMsgList_FatalError&) {
        throw;
    } catch (const std::exception& e) {
        // After a failed binding the object stays null, but the contents are still read so that
        // their errors are found in the same run.
        RecordException(e, nameToken->StartPos());
    }

    // The parent node must exist; it owns the new node, and this pointer is borrowed. The node is
    // attached before its contents are read, so nested blocks can count their depth through
    // Parent.
    TMUVNodeComplex* node = TMUVNodeComplex::Create(*parentNode, this);
    node->DefToken = std::move(tokenCopy);
    node->KeyToken = CopyToken(nameToken);
    node->Object = object;

    if (object)
        InheritFromOwners(*object, *node->KeyToken);
    // The hook sees inherited values but no contents yet; AfterParse runs once the contents are
    // read and the mandatory keys checked. Both can receive a null object.
    if (BeforeParse)
        BeforeParse(*node, object);
    ParseContents(object, *node);
    Children.CheckMandatory(*node);
    if (AfterParse)
        AfterParse(*node, object);
}

// ---------------------------------------------------------------------------------------
// TMUVDefRoot

void TMUVDefRoot::WriteGrammar(TDynStringArr& lines, int indent) const
{
    (void)indent;
    lines.push_back("documentation ::=");
    Children.WriteGrammar(lines, 1);
    AppendToLastLine(lines, " .");
    lines.emplace_back();
    for (int i = 0; i < Children.Count(); ++i)
        Children.GetDef(i)->WriteGrammar(lines, 0);
}

// The root creates no node and binds no object: its items go straight into the given node and
// target. Mandatory keys are checked even when lenient reading stopped early.
void TMUVDefRoot::Parse(TQORObject* target, TMUVNodeComplex* parentNode,
                        std::unique_ptr<TQORToken> tokenCopy)
{
    (void)tokenCopy;
    if (BeforeParse)
        BeforeParse(*parentNode, target);
    Children.ParseAll(target, this, *parentNode);
    Children.CheckMandatory(*parentNode);
    if (AfterParse)
        AfterParse(*parentNode, target);
}

// ---------------------------------------------------------------------------------------
// Parse tree

TMUVNode* TMUVNode::FindChild(const std::string& name, int n) const
{
    (void)name;
    (void)n;
    // A plain node has no children, so the search finds nothing; TMUVNodeComplex supplies the real
    // one.
    return nullptr;
}

TMUVNodeComplex* TMUVNode::FindNodeOf(const TQORObject* obj, bool deep) const
{
    (void)obj;
    (void)deep;
    return nullptr;
}

std::string TMUVNode::KeyText() const { return KeyToken ? KeyToken->GetText() : std::string(); }

TMUVNodeSimple* TMUVNodeSimple::Create(TMUVNodeComplex& parent, TMUVDef* def)
{
    auto* node = new TMUVNodeSimple(&parent, def);
    parent.Children.Add(std::unique_ptr<TQORObject>(node));
    return node;
}

// Writes the statement without blanks, for example "days=1,2;". Tokens that were not read are left
// out, so an incomplete statement is written only as far as it was understood.
void TMUVNodeSimple::WriteTo(TDynStringArr& lines, int indent) const
{
    std::string line = Indentation(indent) + KeyText();
    if (AssignToken)
        line += AssignToken->GetText();
    for (int i = 0; i < ValueTokens.Count(); ++i) {
        if (i > 0)
            line += ",";
        line += ValueTokens.GetItem(i)->GetText();
    }
    if (EndToken)
        line += EndToken->GetText();
    lines.push_back(line);
}

std::unique_ptr<TMUVNodeComplex> TMUVNodeComplex::CreateRoot()
{
    return std::unique_ptr<TMUVNodeComplex>(new TMUVNodeComplex(nullptr, nullptr));
}

TMUVNodeComplex* TMUVNodeComplex::Create(TMUVNodeComplex& parent, TMUVDef* def)
{
    auto* node = new TMUVNodeComplex(&parent, def);
    parent.Children.Add(std::unique_ptr<TQORObject>(node));
    return node;
}

void TMUVNodeComplex::WriteTo(TDynStringArr& lines, int indent) const
{
    // The root node has no tokens: only its children are written.
    const bool isBlock = DefToken != nullptr;
    if (isBlock)
        lines.push_back(Indentation(indent) + DefToken->GetText() + " " + KeyText());
    for (int i = 0; i < Children.Count(); ++i)
        Children.GetItem(i)->WriteTo(lines, isBlock ? indent + 1 : indent);
    // Written even when the source lacked "end" or its ";".
    if (isBlock)
        lines.push_back(Indentation(indent) + "end;");
}

// Keys are compared without regard to letter case, and n counts the matches from 0: among the
// children a, b, A the call with "a" and 1 returns the third.
TMUVNode* TMUVNodeComplex::FindChild(const std::string& name, int n) const
{
    for (int i = 0; i < Children.Count(); ++i) {
        TMUVNode* child = Children.GetItem(i);
        if (!AnsiSameText(child->KeyText(), name))
            continue;
        if (n == 0)
            return child;
        --n;
    }
    return nullptr;
}

// Direct children are tested before any subtree is entered, so a match at this level wins over a
// deeper one. A null obj matches the first block that has no object.
TMUVNodeComplex* TMUVNodeComplex::FindNodeOf(const TQORObject* obj, bool deep) const
{
    for (int i = 0; i < Children.Count(); ++i) {
        auto* block = dynamic_cast<TMUVNodeComplex*>(Children.GetItem(i));
        if (block && block->Object == obj)
            return block;
    }
    if (!deep)
        return nullptr;
    for (int i = 0; i < Children.Count(); ++i) {
        auto* block = dynamic_cast<TMUVNodeComplex*>(Children.GetItem(i));
        if (!block)
            continue;
        if (TMUVNodeComplex* found = block->FindNodeOf(obj, true))
            return found;
    }
    return nullptr;
}

bool NodeHasChild(const TMUVNode& node, const std::string& name)
{
    return node.FindChild(name, 0) != nullptr;
}

// ---------------------------------------------------------------------------------------
// TMUVParser

TMUVParser::TMUVParser(bool ordered)
    : Root(std::make_unique<TMUVDefRoot>(ordered ? dfOrdered : 0)),
      RootNode(TMUVNodeComplex::CreateRoot())
{
}

void TMUVParser::SetReportUnknownKeys(bool flag)
{
    ReportUnknownKeys = flag;
    Root->SetReportUnknownKeys(flag);
}

// Must run before each parse, because the definitions keep a borrowed pointer to the scanner. A
// child gets its languages before the recursion, which passes them on from there.
void TMUVParser::BindGrammar(TMUVDefComplex& def)
{
    for (int i = 0; i < def.Children.Count(); ++i) {
        TMUVDef* child = def.Children.GetDef(i);
        child->Languages = def.Languages;
        child->Scanner = Scanner;
        child->ReportUnknownKeys = ReportUnknownKeys;
        if (auto* block = dynamic_cast<TMUVDefComplex*>(child))
            BindGrammar(*block);
    }
    def.Children.Languages = def.Languages;
    def.Children.Scanner = Scanner;
    def.Children.ReportUnknownKeys = ReportUnknownKeys;
    def.Children.Lenient = false;
}

void TMUVParser::Parse(TMUVLanguagesRef languages, TMUVScanner& scanner, TQORObject* target)
{
    Scanner = &scanner;
    // A new scanner stands on the start-of-text token, which no definition matches. A scanner
    // already under way is continued from its current token.
    if (scanner.Token()->IsA(TQORTokenBOF::Class))
        scanner.NextToken();
    Root->Languages = std::move(languages);
    Root->Scanner = Scanner;
    Root->ReportUnknownKeys = ReportUnknownKeys;
    BindGrammar(*Root);
    // Has to follow BindGrammar, which clears the flag in every list. Only the top level is
    // lenient; inside a block unknown keys are still errors.
    Root->Children.Lenient = Lenient;
    // Frees the tree of an earlier parse, so pointers to its nodes become invalid.
    RootNode = TMUVNodeComplex::CreateRoot();
    Root->Parse(target, RootNode.get(), nullptr);
}

void TMUVParser::Parse(const TQORLangManager* languages, TMUVScanner& scanner, TQORObject* target)
{
    // The definitions keep this function and with it the bare pointer, so the language set must
    // live as long as they may ask for it.
    Parse(TMUVLanguagesRef([languages] { return languages; }), scanner, target);
}
