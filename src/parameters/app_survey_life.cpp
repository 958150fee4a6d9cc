// The application survey's life after the open: set-up (AfterOpen), the per-survey settings,
// the global definitions of press surveys and the close query.
#include "parameters/app_survey.h"

#include "datakit/media/press.h"
#include "datakit/stat_kinds.h"
#include "framework/dialogs.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/settings.h"
#include "parameters/base_par.h"
#include "parameters/global_defs.h"
#include "parameters/pane_registry.h"
#include "parameters/par_list.h"
#include "parameters/rw_object_files.h"
#include "parameters/user_def.h"
#include "parameters/wizards.h"

#include <filesystem>
#include <set>

namespace {

// Both language versions take the file name first and the error text second; any change to one
// must keep that order in the other.
const char* const SMURSurvey_GlobalDefLoadError =
    "<PLK>Nie można wczytać globalnej definicji z pliku \"%s\":\\n%s"
    "<ENU>The global definition cannot be read from the file \"%s\":\\n%s";
const char* const SMURSurvey_GlobalDefSaveError =
    "<PLK>Nie można zapisać globalnej definicji do pliku \"%s\":\\n%s"
    "<ENU>The global definition cannot be saved to the file \"%s\":\\n%s";

// An empty name, a folder or a path that cannot be queried gives false. The error code overload is
// used so that a failed query does not throw.
bool FileExistsHere(const std::string& fileName)
{
    std::error_code error;
    return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

// The cast gives null both for a survey without press and for a press object of another type, so
// either one counts as having no distribution data.
bool HasDistributionData(const TMUBSurvey& survey)
{
    const auto* press = dynamic_cast<const TMUZPress*>(survey.Press());
    return press && press->DistributionData != 0;
}

// Loads the object from its global file when the file exists; a file that cannot be read is
// reported and leaves the object as it was.
void LoadGlobalFile(TMUBSurvey* survey, const std::string& fileName, TMURRWObject& target)
{
    // A name that is empty or whose file is gone is passed over silently; only an existing file
    // that fails to load brings up a message.
    if (!FileExistsHere(fileName))
        return;
    try {
        LoadGlobalDefinition(survey, fileName, target);
    } catch (const std::exception& e) {
        ShowFileErrorBox(SMURSurvey_GlobalDefLoadError, fileName, e.what());
    }
}

// Compares by class and not by address, so a kind is found even when the other list holds a
// different object of the same class.
bool ListHolds(const TMUZStatList& list, const TMUZStat* kind)
{
    return list.FindByClass(kind->ClassType()) != nullptr;
}

// LoadSettings and SaveSettings share these names, numbered from 1: UserDefFile1, UserDefFile2 and
// so on.
std::string UserDefValueName(int n) { return "UserDefFile" + std::to_string(n); }

} // namespace

// ---------------------------------------------------------------------------------------
// Set-up

bool TMURSurvey::AfterOpen()
{
    // The order matters. BuildWizards fills the wizard and parameter lists that
    // RemoveUnavailableInContext then thins out, so the filter must follow it. The pane registry
    // is emptied before registration so that a repeated set-up does not add to the old panes.
    AdjustStatLists();
    BuildWizards();
    LoadGlobalPrices();
    RemoveUnavailableInContext();
    PaneRegList_->Clear();
    RegisterPanes();
    return true;
}

// Brings the catalogue of statistics and its standard and advanced selections into line. With no
// standard selection, it is filled from the catalogue: kinds A, B, C with C advanced give the
// standard A, B. With one, the catalogue is cut down instead: standard A and no advanced kinds
// leave only A.
void TMURSurvey::AdjustStatLists()
{
    TMUBInfo* info = Info();
    if (!info)
        return;
    TMUZStatList& catalogue = info->StatList();
    TMUZStatList& standard = info->StdStatList();
    TMUZStatList& advanced = info->AdvStatList();
    // The selections refer to the catalogue's kinds: they let go of a kind first.
    const auto removeEverywhere = [&](const TMUZStatClass& cls) {
        standard.DeleteByID(cls.GetID());
        advanced.DeleteByID(cls.GetID());
        catalogue.DeleteByID(cls.GetID());
    };
    if (!ExtendedFeatures)
        for (const TMUZStatClass* cls : {&TMUZStatSumRow::Class(), &TMUZStatSumCol::Class(),
                                         &TMUZStatShareRow::Class(), &TMUZStatShareCol::Class()})
            removeEverywhere(*cls);
    // One of the three media is enough to keep the media indicator kinds.
    if (!Press() && !Radio() && !TV())
        for (const TMUZStatClass* cls : {&TMUZStatMediaIndLayer::Class(), &TMUZStatMediaIndRow::Class(),
                                         &TMUZStatMediaIndCol::Class()})
            removeEverywhere(*cls);

    // Tested after the removals above, so a standard selection that held only removed kinds counts
    // as empty and is filled anew.
    if (standard.Count() == 0) {
        for (int i = 0; i < catalogue.Count(); ++i)
            if (!ListHolds(advanced, catalogue.GetItem(i)))
                standard.AddRef(catalogue.GetItem(i));
    } else {
        const bool keepAdvanced = advanced.Count() > 0;
        // Runs backwards because Delete shifts the later entries down. A kind deleted here is in
        // neither selection, so no selection is left referring to it.
        for (int i = catalogue.Count() - 1; i >= 0; --i) {
            const TMUZStat* kind = catalogue.GetItem(i);
            if (!ListHolds(standard, kind) && !(keepAdvanced && ListHolds(advanced, kind)))
                catalogue.Delete(i);
        }
    }
}

// Builds the wizards from the info's flags, or from default flags without an info, and then
// gathers their parameters into the emptied parameter list. The base parameter is guaranteed: if
// no wizard brought one, it is added here and the list takes ownership.
void TMURSurvey::BuildWizards()
{
    WizList_.reset();
    WizList_ = CreateWizList(*this, Info() ? Info()->Wizards : TMURWizFlags{});
    ParList_->Clear();
    WizList_->CollectParams(*ParList_);
    if (ParList_->IndexOfClass(TMURParDefBase::MetaClass()) < 0)
        ParList_->AddPar(std::make_unique<TMURParDefBase>(this));
}

// Does nothing for surveys without press. Otherwise a new prices object replaces the old one and
// takes its content from the global file if there is one. The object stays even when no file could
// be read, so CloseQuery has something to offer for saving; without a registered class the pointer
// stays null.
void TMURSurvey::LoadGlobalPrices()
{
    if (!Press())
        return;
    GlobalPrices_.reset();
    if (const TMURRWObjectClass* cls = GetGlobalDefClass(TMURGlobalDefKind::Prices)) {
        GlobalPrices_ = cls->Create(this);
        if (GlobalPrices_)
            LoadGlobalFile(this, GlobalPricesFile, *GlobalPrices_);
    }
    LoadCirculationData();
}

// Dropping the old object first means that a survey without distribution data ends with a null
// pointer, which CloseQuery takes as nothing to save.
void TMURSurvey::LoadCirculationData()
{
    CirculationData_.reset();
    if (!HasDistributionData(*this))
        return;
    if (const TMURRWObjectClass* cls = GetGlobalDefClass(TMURGlobalDefKind::CirculationData)) {
        CirculationData_ = cls->Create(this);
        if (CirculationData_)
            LoadGlobalFile(this, GlobalZKDPFile, *CirculationData_);
    }
}

// Removes what the survey's context does not allow, first whole wizards, then parameters inside
// the remaining ones, and last the survey's own parameter list. The loop runs backwards because it
// deletes.
void TMURSurvey::RemoveUnavailableInContext()
{
    WizList_->RemoveUnavailable(Context_);
    for (int i = WizList_->Count() - 1; i >= 0; --i) {
        TMURParList& pars = WizList_->GetItem(i)->ParList();
        const int before = pars.Count();
        pars.RemoveUnavailableInMode(Context_);
        // Only a wizard emptied by this filter goes. One that had no parameters to begin with
        // stays.
        if (before > 0 && pars.Count() == 0)
            WizList_->Delete(i);
    }
    ParList_->RemoveUnavailableInMode(Context_);
}

// Adds no panes itself; AfterOpen calls it straight after clearing the registry.
void TMURSurvey::RegisterPanes() {}

void TMURSurvey::RegisterPane(const TMURRWObjectClass& parClass, const std::string& simplePane,
                              const std::string& complexPane)
{
    // A parameter class that the context does not allow is skipped without a message, so callers
    // need not test for it.
    if (parClass.IsAvailableInMode(Context_))
        PaneRegList_->Add(parClass, simplePane, complexPane);
}

// Frees any earlier list. LoadSettings, SaveSettings and CloseQuery use the list without a null
// check, so this must have run before them.
void TMURSurvey::ResetUserDefFiles() { UserDefFiles_ = std::make_unique<TMURUserDefFileList>(this); }

// ---------------------------------------------------------------------------------------
// Closing

bool TMURSurvey::CloseQuery()
{
    // The questions come one after another and the first refusal ends the query with the survey
    // still open. Definitions saved before that stay saved and are no longer marked as modified,
    // so the next attempt does not ask about them again.
    if (Press()) {
        if (GlobalPrices_ &&
            !OfferSaveGlobalDef(
                GlobalPrices_.get(), GlobalPricesFile, "globalPricesDef",
                "<PLK>Zapisz globalną definicję CENNIKA<ENU>Save global PRICES definition",
                "<PLK>Globalna definicja CENNIKA tego badania zmieniła się lub nie została jeszcze "
                "zapisana.\\n\\nCzy chcesz ją zapisać i pozwolić aby program użył jej przy następnym "
                "uruchomieniu tego badania?<ENU>This survey's global PRICES definition has changed or "
                "it hasn't been saved yet.\\n\\nWould you like to save it and let the program load it "
                "when loading this survey?"))
            return false;
        if (CirculationData_ &&
            !OfferSaveGlobalDef(
                CirculationData_.get(), GlobalZKDPFile, "globalZDKPDef",
                "<PLK>Zapisz globalną definicję danych ZKDP<ENU>Save global ZKDP data",
                "<PLK>Globalna definicja danych ZKDP zmieniła się lub nie została jeszcze zapisana."
                "\\n\\nCzy chcesz ją zapisać i pozwolić aby program użył jej przy następnym "
                "uruchomieniu tego badania?<ENU>This survey's global ZKDP data has changed or it "
                "hasn't been saved yet.\\n\\nWould you like to save it and let the program load it "
                "when loading this survey?"))
            return false;
    }
    return UserDefFiles_->QueryUnsaved();
}

// Returns true when closing may go on and false when the survey must stay open. The file name is a
// reference to the survey's own field, so a name chosen here is the one SaveSettings later
// remembers.
bool TMURSurvey::OfferSaveGlobalDef(TMURRWObject* object, std::string& fileName, const char* defName,
                                    const char* title, const char* question)
{
    if (!object->Modified)
        return true;
    const int answer = AskYesNoCancel(question);
    // No lets the survey close but leaves the object marked as modified, so a later close query
    // asks again.
    if (answer == QORIdNo)
        return true;
    // Any answer besides Yes and No counts as a cancel.
    if (answer != QORIdYes)
        return false;
    // The dialog appears only when the remembered file does not exist; an existing one is written
    // to without asking for a name.
    if (!FileExistsHere(fileName)) {
        std::string chosen;
        // A cancelled dialog keeps the survey open: closing would lose the edits.
        if (!ShowSaveFileDialog(Tr(title), GetParFileFilter(), "wqt", "", &chosen, nullptr))
            return false;
        fileName = chosen;
    }
    try {
        SaveGlobalDefinition(this, fileName, *object, defName);
    } catch (const std::exception& e) {
        ShowFileErrorBox(SMURSurvey_GlobalDefSaveError, fileName, e.what());
        return false;
    }
    // Cleared only after a successful save; a failed one returns above with the mark still set.
    object->Modified = false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Settings

void TMURSurvey::LoadSettings(IQORSettingsStore& store, const std::string& root)
{
    const std::string key = GetFullID();
    TMUZLangManager& lang = Environ().LangManager();
    if (store.OpenKey(root, key, true)) {
        // The current language is the default, so a survey with no stored value keeps it.
        lang.SetLanguage(store.ReadString("Language", lang.Language()));
        if (Press()) {
            // LoadGlobalPrices and LoadCirculationData take their files from these fields, so the
            // names read here count only for a load that comes afterwards.
            GlobalPricesFile = store.ReadString("GlobalPricesFile", "");
            if (HasDistributionData(*this))
                GlobalZKDPFile = store.ReadString("GlobalZKDPFile", "");
        }
        store.CloseKey();
    }

    std::vector<std::string> names;
    if (store.OpenKey(root, key + "\\UserDefFileList", true)) {
        // Reading stops at the first missing or empty number: with values 1, 2 and 4 only the
        // first two are found. SaveSettings therefore numbers without gaps.
        for (int n = 1;; ++n) {
            std::string name = store.ReadString(UserDefValueName(n), "");
            if (name.empty())
                break;
            names.push_back(std::move(name));
        }
        store.CloseKey();
    }
    // Both lists are emptied together because the positions kept for unloaded files refer to the
    // loaded list.
    UserDefFiles_->Clear();
    UnloadedUserDefFiles_.clear();
    for (const std::string& name : names) {
        // The number of files loaded so far is also the index the next loaded file will get. For
        // A, B, C with B missing, A gets index 0, B is noted with Before 1, and C gets index 1,
        // which lets SaveSettings put B back between them.
        const int before = UserDefFiles_->Count();
        if (!FileExistsHere(name)) {
            UnloadedUserDefFiles_.push_back({before, name});
            continue;
        }
        auto file = std::make_unique<TMURRWObjectFile>(this, MURRWObjectFileKind_Parameters);
        try {
            file->LoadFromFile(name, &TMURUserDef::MetaClass());
        } catch (const std::exception& e) {
            // The user is told, but the name is kept, so a file that is unreadable today is tried
            // again at the next load.
            ShowUserDefFileLoadError(name, e.what());
            UnloadedUserDefFiles_.push_back({before, name});
            continue;
        }
        // Its readable definitions are used; one that failed to read is kept in the file as
        // it stands, and the user is told of it.
        if (const std::string error = file->FirstReadError(TMURUserDef::MetaClass()); !error.empty())
            ShowUserDefFileLoadError(name, error);
        UserDefFiles_->AddNew(std::move(file));
    }
}

// Writes what LoadSettings reads, under the same keys and conditions. Names of files that could
// not be loaded are written back as well, so a file that is missing for a while does not drop out
// of the list.
void TMURSurvey::SaveSettings(IQORSettingsStore& store, const std::string& root)
{
    const std::string key = GetFullID();
    if (store.OpenKey(root, key, true)) {
        store.WriteString("Language", Environ().LangManager().Language());
        if (Press()) {
            store.WriteString("GlobalPricesFile", GlobalPricesFile);
            if (HasDistributionData(*this))
                store.WriteString("GlobalZKDPFile", GlobalZKDPFile);
        }
        store.CloseKey();
    }

    // The loaded files in list order, each file that was not loaded before the loaded file
    // it preceded; a file never saved has no name to remember.
    std::vector<std::string> names;
    std::set<std::string> seen;
    const auto add = [&](const std::string& name) {
        // The set keeps the first occurrence of a name and drops repeats, so a file is not loaded
        // twice next time.
        if (!name.empty() && seen.insert(name).second)
            names.push_back(name);
    };
    std::size_t u = 0;
    for (int i = 0; i < UserDefFiles_->Count(); ++i) {
        // Merges the two lists by position. With A and C loaded and B noted with Before 1, the
        // first pass adds A and the second adds B and then C.
        for (; u < UnloadedUserDefFiles_.size() && UnloadedUserDefFiles_[u].Before <= i; ++u)
            add(UnloadedUserDefFiles_[u].FileName);
        add(UserDefFiles_->GetFile(i)->FileName());
    }
    // What remains followed the last loaded file, or has a position beyond a list that has since
    // become shorter.
    for (; u < UnloadedUserDefFiles_.size(); ++u)
        add(UnloadedUserDefFiles_[u].FileName);

    const std::string listKey = key + "\\UserDefFileList";
    // The old values must go first: if three names were stored and two are written, the old
    // UserDefFile3 would otherwise be read again.
    store.DeleteKeyTree(root + listKey);
    if (!names.empty() && store.OpenKey(root, listKey, true)) {
        for (std::size_t n = 0; n < names.size(); ++n)
            store.WriteString(UserDefValueName(static_cast<int>(n) + 1), names[n]);
        store.CloseKey();
    }
}
