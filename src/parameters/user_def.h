#pragma once
// User-defined questions: a question the analyst builds out of target groups. The definition
// (TMURUserDef) is a target-groups parameter with two GUIDs, each group one answer; the question
// parameter turns it into a question (TMURUserDefQuestion) whose responses carry the groups and
// select their members, and turns the question back into a definition when it is written.
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "parameters/rw_object_files.h"
#include "parameters/target_groups.h"

#include <memory>
#include <string>

class TMURUserDefQuestion;

// A target group used as an answer: "Response n" by default.
class TMURUserDefGroup : public TMURGroup {
public:
    using TMURGroup::TMURGroup;
    std::string GetDefaultName() const override;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
};

class TMURUserDef : public TMURParGroups {
    QOR_PAR_OBJECT(TMURUserDef)
public:
    // New GUIDs.
    explicit TMURUserDef(TMUBSurvey* survey);

    static std::string GetFileKey() { return "userDef"; }
    std::string GetKindName() const override;
    bool AllowsEmpty() const override { return false; }
    bool ReadKey(TMUVScanner& scanner) override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
    bool CanSaveLoad() const override { return false; }
    // The user names a definition in its dialog.
    bool HasEditableName() const override { return true; }
    void WriteBody(std::string& out, int indent) const override;

    // A new question (the caller's) under the root of the survey's question tree, one response
    // per group with a copy of the group.
    std::unique_ptr<TMURUserDefQuestion> CreateQuestion() const;

    TGUID DefGuid;
    TGUID VerGuid;

protected:
    void CopyFrom(const TMURRWObject& source) override;
};

// A response that stands for a target group; copies share the group.
class TMURUserDefResponse : public TMUZResponse {
public:
    using TMUZResponse::TMUZResponse;
    std::unique_ptr<TQORObject> CreateCopy() const override;

    std::shared_ptr<TMURUserDefGroup> Group;
};

class TMURUserDefQuestion : public TMUZQuestion {
public:
    using TMUZQuestion::TMUZQuestion;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    int GetImageIndex() const override { return 10; }
    // The groups of the given responses combined by "or": a member of any; else missing when
    // missing in some. An empty list selects nothing.
    void EvaluateResponses(const TMUBResponseList& responses, TDynByteArr& matches, TMUBRecset& recset,
                           TDynByteArr& noAnswer) override;
    // A new definition (the caller's) named after the question with a copy of every group.
    std::unique_ptr<TMURUserDef> CreateUserDef() const;

    TGUID DefGuid;
    TGUID VerGuid;
};

// The offer to save an unnamed file of user definitions, and the title of its save dialog.
extern const char* const SMURUserDef_QueryUnsaved;
extern const char* const SMURUserDef_SaveUnsavedTitle;

// Tells the user that user question definitions cannot be read from the file: the whole file,
// or a definition of it (the error then names its line).
void ShowUserDefFileLoadError(const std::string& fileName, const std::string& error);

// The survey's user-definition files, in the order of the settings; owns them.
class TMURUserDefFileList : public TQORTypedList<TMURRWObjectFile> {
public:
    explicit TMURUserDefFileList(TMUBSurvey* survey) : TQORTypedList<TMURRWObjectFile>(true), Survey(survey) {}

    TMURRWObjectFile* GetFile(int index) const { return Item(index); }
    // The stored index lowered to Count - 1 (-1 for an empty list).
    int GetCurrentFileIndex() const;
    void SetCurrentFileIndex(int index);
    // Writes every file that has a name back to it, in order.
    void SaveAll();
    // For each file without a name: asks whether to save it; Yes shows the save dialog (a
    // chosen name is taken and everything saved, a cancelled dialog answers false), No stops
    // asking, Cancel answers false. Whether the survey may be closed.
    bool QueryUnsaved();
    // The tree hooks of the user-definitions window: the target-group node handling.
    void TreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool allow);
    void TreeNodeExpanding(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool allow);

    TMUBSurvey* Survey;

private:
    int CurrentFileIndex_ = 0;
};
