#include "parameters/global_defs.h"

#include "framework/files.h"
#include "parameters/rw_object_files.h"

#include <array>
#include <filesystem>

namespace {

std::array<const TMURRWObjectClass*, 2>& SetClasses()
{
    static std::array<const TMURRWObjectClass*, 2> classes{};
    return classes;
}

const char* FileKey(TMURGlobalDefKind kind)
{
    return kind == TMURGlobalDefKind::Prices ? "priceLists" : "zkdp";
}

// A class no definition has: a file loaded with it as its filter keeps every definition as
// the text it was read from.
const TMURRWObjectClass& NoClass()
{
    static const TMURRWObjectClass cls("", nullptr);
    return cls;
}

} // namespace

const TMURRWObjectClass* GetGlobalDefClass(TMURGlobalDefKind kind)
{
    if (const TMURRWObjectClass* cls = SetClasses()[static_cast<std::size_t>(kind)])
        return cls;
    return FindRWObjectClass(FileKey(kind));
}

const TMURRWObjectClass* SetGlobalDefClass(TMURGlobalDefKind kind, const TMURRWObjectClass* cls)
{
    const TMURRWObjectClass* old = SetClasses()[static_cast<std::size_t>(kind)];
    SetClasses()[static_cast<std::size_t>(kind)] = cls;
    return old;
}

bool LoadGlobalDefinition(TMUBSurvey* survey, const std::string& fileName, TMURRWObject& target)
{
    const TMURRWObjectClass& cls = target.ClassType();
    TMURRWObjectFile file(survey, MURRWObjectFileKind_Parameters);
    file.LoadFromFile(fileName, &cls);
    for (int i = 0; i < file.Elems().Count(); ++i) {
        const TMURRWObject* object = file.Elems().Item(i)->Object();
        if (object && &object->ClassType() == &cls) {
            target.AssignContent(*object);
            return true;
        }
    }
    // A definition of the class that failed to read would leave the target empty without a
    // word: its first error is raised instead, so that the user learns why.
    if (const std::string error = file.FirstReadError(cls); !error.empty())
        throw EQORException("%s", {error});
    return false;
}

void SaveGlobalDefinition(TMUBSurvey* survey, const std::string& fileName, const TMURRWObject& object,
                          const std::string& defName)
{
    const TMURRWObjectClass& cls = object.ClassType();
    TMURRWObjectFile kept(survey, MURRWObjectFileKind_Parameters);
    int replaceAt = -1;
    std::error_code error;
    if (std::filesystem::exists(fileName, error)) {
        // Read twice: once with every definition kept as its text, once to find which of
        // them is this survey's definition of the class. Both reads split the file into the
        // same definitions.
        kept.LoadFromFile(fileName, &NoClass());
        TMURRWObjectFile parsed(survey, MURRWObjectFileKind_Parameters);
        parsed.LoadFromFile(fileName, &cls);
        const int count = std::min(parsed.Elems().Count(), kept.Elems().Count());
        for (int i = 0; i < count && replaceAt < 0; ++i) {
            const TMURRWObject* found = parsed.Elems().Item(i)->Object();
            if (found && &found->ClassType() == &cls)
                replaceAt = i;
        }
    }
    std::unique_ptr<TMURRWObject> copy = CopyObject(object);
    if (!copy)
        throw EQORException("<PLK>Nie można skopiować obiektu \"%s\".<ENU>Cannot copy the object \"%s\".",
                            {cls.Name});
    copy->SetName(defName);
    auto elem = TMURRWObjectFileElem::CreateFor(std::move(copy));
    if (replaceAt >= 0)
        kept.Elems().Put(replaceAt, std::unique_ptr<TQORObject>(elem.release()));
    else
        kept.Elems().AddNew(std::move(elem));
    kept.SaveToFile(fileName);
}
