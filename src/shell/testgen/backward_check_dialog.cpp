/*
 * Generates random reports and parameter files in two runs of one pattern: seed the shared
 * generator, read the counts from the edits, then loop over the checked list items. For a report,
 * BuildCandidate fills the wizard's own parameters at random and MURTestAnalysisFits turns down
 * oversized results before anything is inserted into the window, which is then saved, exported as
 * text and closed. Parameter files take random copies of one prototype per parameter class. The
 * survey is held by reference and the lists refer to its wizards and parameters, so it must
 * outlive the dialog.
 */
#include "shell/testgen/backward_check_dialog.h"

#include "datakit/weights.h"
#include "deflang/streams.h"
#include "framework/gui/controls.h"
#include "framework/kernel.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/random.h"
#include "framework/shell.h"
#include "parameters/analysis_recsets.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/rw_object_files.h"
#include "parameters/wizards.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "reports/rep_export.h"
#include "reports/rep_table.h"
#include "shell/analysis/new_analysis.h"
#include "shell/report/rep_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

const char* const SMURTestGen_GivenUp =
    "<PLK>Raport kreatora %s pominięty: po 200 losowaniach żadna treść nie mieści się w 1000 komórek "
    "wyników.<ENU>The report of the wizard %s is given up: no random contents within 1000 result cells "
    "after 200 draws.";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The edit's text as an integer; anything else raises, as a conversion of the platform would.
int EditInteger(const QLineEdit& edit)
{
    // The string is kept in a local because the pointers handed to from_chars point into it.
    const std::string text = edit.text().trimmed().toStdString();
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but no plus, so a leading "+" is stepped over: " +12 " gives
    // 12. A lone "+" is left in place and fails as no number.
    const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The test on ptr turns down trailing characters, as in "12a"; ec covers text without digits
    // and values outside the range of int.
    if (text.empty() || ec != std::errc() || ptr != end)
        throw EQORException("<PLK>'%s' nie jest poprawną liczbą całkowitą.<ENU>'%s' is not a valid integer value.",
                            {text});
    return value;
}

// The product of the item counts of the parameters, counts of 0 or less left out.
long long CountProduct(const TMURParList& list)
{
    // Starting at 1 makes an empty list count as one line; counts 3, 0 and 4 give 12. The product
    // is at most 1,000,000 before each multiplication, so one more int factor still fits a long
    // long.
    long long product = 1;
    for (int i = 0; i < list.Count(); ++i) {
        const int count = list.GetPar(i)->GetCount();
        if (count > 0)
            product *= count;
        // Far beyond any limit already: no overflow on long lists.
        if (product > MURTestGenMaxCells * MURTestGenMaxCells)
            return product;
    }
    return product;
}

void AddCheckedItem(QListWidget& list, const std::string& caption, TQORObject* object)
{
    // Constructing the item with the list as parent appends it and gives the list ownership.
    auto* item = new QListWidgetItem(Q(caption), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    SetItemObject(item, object);
}

template <class T>
std::vector<T*> CheckedData(const QListWidget& list)
{
    std::vector<T*> out;
    // Walks the rows in list order; an item whose object is missing or of another type is skipped,
    // so callers get no null pointers.
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked)
            if (auto* object = dynamic_cast<T*>(ItemObject(list.item(i))))
                out.push_back(object);
    return out;
}

} // namespace

// Every element below the element, parents before their children.
static void CollectTree(TMURRepElem& elem, std::vector<TMURRepElem*>& out)
{
    for (int i = 0; i < elem.ChildCount(); ++i) {
        TMURRepElem* child = elem.GetChild(i);
        out.push_back(child);
        CollectTree(*child, out);
    }
}

void MURExportReportText(TMURRep& report, const std::string& fileName)
{
    // The root itself is not in the list, only the elements below it.
    std::vector<TMURRepElem*> elems;
    CollectTree(report.Root(), elems);
    ExportReportToText(fileName, report, elems, true, true);
}

void MURCloseTestWindow(TMURRepWindow_Form& window)
{
    // The modified mark has to go before the close, or the window would still count as holding
    // unsaved changes. Callers do not touch the window after this function.
    window.SetModified(false);
    window.CloseWindow(false);
    QApplication::processEvents();
}

bool MURTestAnalysisFits(const TMURRepElemAnalysis& analysis)
{
    // Only the first child is looked at, and an analysis that does not start with a table always
    // fits. Layer parameters do not enter the count.
    const auto* table = analysis.ChildCount() > 0 ? dynamic_cast<const TMURRepElemTable*>(analysis.GetChild(0)) : nullptr;
    if (!table)
        return true;
    const long long cols = CountProduct(table->ColParams());
    const long long rows = CountProduct(table->RowParams());
    // Each side is tested first, so the product is only formed from two numbers of at most 1000.
    // 25 columns by 40 rows make 1000 and fit; 40 by 30 make 1200 and do not.
    return cols <= MURTestGenMaxCells && rows <= MURTestGenMaxCells && cols * rows <= MURTestGenMaxCells;
}

std::string MURTestReportFileName(const std::string& surveyFile, const std::string& folderName,
                                  const std::string& guidText)
{
    const fs::path survey(surveyFile);
    // The folder above the last component "Data" of the survey's folder (a whole component:
    // "MyData" is no data folder).
    fs::path base;
    fs::path walked;
    // walked holds the components before part, so a later "Data" replaces an earlier find:
    // "/srv/Data/x/Data/abc.wsv" gives the base "/srv/Data/x". For a relative "Data/demo/abc.wsv"
    // the base stays empty and the result starts at "Reports/".
    for (const fs::path& part : survey.parent_path()) {
        if (part == "Data")
            base = walked;
        walked /= part;
    }
    std::string stem = survey.filename().string();
    // Without a dot find returns npos and the whole name is kept; "abc.v2.wsv" gives "abc".
    stem = stem.substr(0, stem.find('.'));
    std::string prefix = base.string();
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return prefix + "Reports/Reference/" + folderName + stem + "-" + guidText + ".wrp";
}

std::string MURTestParFileName(int number)
{
    char name[32];
    // The precision pads with zeros but does not cut: 7 gives "par00007.wqt" and 123456 gives
    // "par123456.wqt".
    std::snprintf(name, sizeof name, "par%.5d.wqt", number);
    return name;
}

void MURSeedTestRandom()
{
    TQORRandGen& gen = GetDefaultRandGen();
    const char* seed = std::getenv("QOR_TEST_SEED");
    // An empty variable counts as unset, and text that is no integer falls back to the seed 0.
    if (seed && *seed)
        gen.SetSeed(StrToIntDef(seed, 0));
    else
        gen.Randomize();
    // The seed is printed in both cases, so a run seeded from the clock can be repeated by setting
    // QOR_TEST_SEED to this number.
    std::cout << "Test seed: " << gen.GetSeed() << std::endl;
}

TMURBackwardCheckDialog_Form::TMURBackwardCheckDialog_Form(QWidget* owner, std::string folderName, TMURSurvey& survey)
    : TQORDialogForm(owner), FolderName_(std::move(folderName)), Survey_(survey)
{
    // The closing "/" is needed because GenerateParameters appends the file name by plain string
    // concatenation. Code that sets ParFolder has to keep to this.
    ParFolder = (fs::path(GetProgramPath()).parent_path() / "bwd_test").string() + "/";
    setObjectName("TMURBackwardCheckDialog_Form");
    auto* grid = new QGridLayout(MainPanel);
    // Names the widget and returns it with its own type, so each result can go straight into its
    // member. The widgets belong to MainPanel, their parent.
    const auto make = [this](auto* widget, const char* name) {
        widget->setObjectName(name);
        return widget;
    };
    RepToTest_Label = make(new QLabel(MainPanel), "RepToTest_Label");
    RepToTest_ListView = make(new QListWidget(MainPanel), "RepToTest_ListView");
    RepCount_Label = make(new QLabel(MainPanel), "RepCount_Label");
    RepCount_Edit = make(new QLineEdit("1", MainPanel), "RepCount_Edit");
    CheckBox1 = make(new QCheckBox(MainPanel), "CheckBox1");
    CheckBox1->setChecked(true);
    ParToTest_Label = make(new QLabel(MainPanel), "ParToTest_Label");
    ParToTest_ListView = make(new QListWidget(MainPanel), "ParToTest_ListView");
    ParCount_Label = make(new QLabel(MainPanel), "ParCount_Label");
    ParCount_Edit = make(new QLineEdit("100", MainPanel), "ParCount_Edit");
    MaxInFile_Label = make(new QLabel(MainPanel), "MaxInFile_Label");
    MaxInFile_Edit = make(new QLineEdit("10", MainPanel), "MaxInFile_Edit");
    // Starts unchecked, so accepting the dialog untouched writes reports only, one for each
    // wizard.
    CheckBox2 = make(new QCheckBox(MainPanel), "CheckBox2");
    Progress_ProgressBar = make(new QProgressBar(MainPanel), "Progress_ProgressBar");
    Progress_ProgressBar->setValue(0);
    // The buddies make the "&" keys in the label texts move the focus to the matching edit.
    RepCount_Label->setBuddy(RepCount_Edit);
    ParCount_Label->setBuddy(ParCount_Edit);
    MaxInFile_Label->setBuddy(MaxInFile_Edit);

    grid->addWidget(RepToTest_ListView, 0, 0, 1, 2);
    grid->addWidget(RepCount_Label, 1, 0);
    grid->addWidget(RepCount_Edit, 1, 1);
    grid->addWidget(CheckBox1, 2, 0, 1, 2);
    grid->addWidget(ParToTest_ListView, 0, 2, 1, 2);
    grid->addWidget(ParCount_Label, 1, 2);
    grid->addWidget(ParCount_Edit, 1, 3);
    grid->addWidget(MaxInFile_Label, 2, 2);
    grid->addWidget(MaxInFile_Edit, 2, 3);
    grid->addWidget(CheckBox2, 3, 2, 1, 2);
    grid->addWidget(Progress_ProgressBar, 4, 0, 1, 4);
    // The two list labels are in no layout cell; shown, they would lie over the panel's top left
    // corner.
    RepToTest_Label->hide();
    ParToTest_Label->hide();
    resize(640, 480);
}

void TMURBackwardCheckDialog_Form::FormCreate()
{
    TQORDialogForm::FormCreate();
    TMURWizList* wizards = Survey_.WizList();
    // Without a wizard list both lists stay empty and the generation loops find nothing to do.
    if (!wizards)
        return;
    std::vector<const TQORClass*> classes;
    for (int w = 0; w < wizards->Count(); ++w) {
        TMURWiz* wizard = wizards->GetItem(w);
        AddCheckedItem(*RepToTest_ListView, wizard->WizClass().Name, wizard);
        TMURParList& pars = wizard->ParList();
        for (int p = 0; p < pars.Count(); ++p) {
            TMURPar* par = pars.GetPar(p);
            const TQORClass* cls = &par->ClassType();
            // A class is known by the address of its class object. The first parameter met of a
            // class becomes its prototype, and later ones of the same class are passed over,
            // across all wizards.
            if (std::find(classes.begin(), classes.end(), cls) != classes.end())
                continue;
            classes.push_back(cls);
            AddCheckedItem(*ParToTest_ListView, cls->Name, par);
        }
    }
}

void TMURBackwardCheckDialog_Form::SetTexts()
{
    TQORDialogForm::SetTexts();
    // The caption is the same in every language.
    setWindowTitle(Q("Dialog wstecznej kompatybilności"));
    RepCount_Label->setText(Q("Liczba &raportów per wizard"));
    CheckBox1->setText(Q("Generate reports"));
    ParCount_Label->setText(Q("Liczba losowanych &parametrów"));
    MaxInFile_Label->setText(Q("&Max parametrów w jednym pliku"));
    CheckBox2->setText(Q("Generate paremeters"));
}

std::vector<TMURWiz*> TMURBackwardCheckDialog_Form::CheckedWizards() const
{
    return CheckedData<TMURWiz>(*RepToTest_ListView);
}

std::vector<TMURPar*> TMURBackwardCheckDialog_Form::CheckedPars() const
{
    return CheckedData<TMURPar>(*ParToTest_ListView);
}

// Routes every acceptance of the dialog through the generation.
void TMURBackwardCheckDialog_Form::accept() { AcceptActionExecute(); }

void TMURBackwardCheckDialog_Form::AcceptActionExecute()
{
    if (CheckBox1->isChecked())
        GenerateReports();
    if (CheckBox2->isChecked())
        GenerateParameters();
    // The base version is named explicitly, since the override above would start the generation
    // again. An exception from either run leaves before this line, so the dialog is not accepted.
    TQORDialogForm::accept();
}

void TMURBackwardCheckDialog_Form::GenerateReports()
{
    // Both runs seed anew, so with a fixed QOR_TEST_SEED the parameter files do not depend on
    // whether reports were generated first.
    MURSeedTestRandom();
    const int count = EditInteger(*RepCount_Edit);
    // A count of 0 or less writes nothing. A wizard that is given up just returns and the next
    // follows, while an exception ends the whole run.
    for (TMURWiz* wizard : CheckedWizards())
        for (int r = 0; r < count; ++r)
            GenerateReport(*wizard);
}

std::unique_ptr<TMURRepElemAnalysis> TMURBackwardCheckDialog_Form::BuildCandidate(TMURRepWindow_Form& window,
                                                                                  TMURWiz& wizard, int number)
{
    TQORRandGen& gen = GetDefaultRandGen();
    // This is a reference, so each draw overwrites the contents of the wizard's own parameters.
    TMURParList& pars = wizard.ParList();
    for (int i = 0; i < pars.Count(); ++i) {
        pars.GetPar(i)->FillRandom();
        pars.GetPar(i)->ContentChanged();
    }
    // Prepared only once every parameter has its new contents, and before the analysis is built
    // from them.
    pars.PrepareAll();
    auto analysis = MURBuildAnalysisFromWizard(window.Report(), wizard, true,
                                               wizard.WizClass().Name + " " + std::to_string(number), 0);
    TMURParList& list = analysis->ParList();
    list.PrepareAll();
    const TMURDataBasedOnList& recsets = Survey_.DataBasedOnList();
    // The counts are tested first because the drawn number is used as an index, which an empty
    // list does not have.
    if (recsets.Count() > 0)
        list.DataBasedOn = recsets.Item(gen.RandomInt(recsets.Count()));
    if (const TMUZWeightList* weights = Survey_.WeightList(); weights && weights->Count() > 0)
        list.Weight = weights->GetItem(gen.RandomInt(weights->Count()));
    if (analysis->ChildCount() > 0)
        if (auto* table = dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0))) {
            TMURParList& layers = table->LayerParams();
            // Picks one random item in every layer parameter of the first table.
            for (int i = 0; i < layers.Count(); ++i)
                table->Selections().SetSelected(*layers.GetPar(i), gen.RandomInt(layers.GetPar(i)->GetCount()));
        }
    return analysis;
}

void TMURBackwardCheckDialog_Form::GenerateReport(TMURWiz& wizard)
{
    const std::string fileName = MURTestReportFileName(Survey_.FileName, FolderName_, GUIDToString(CreateGUID()));
    // The folder must exist before the save below; it stays even when the report is given up.
    fs::create_directories(fs::path(fileName).parent_path());
    auto* window = CreateChildForm<TMURRepWindow_Form>(nullptr, fileName, std::make_unique<TMURRep>(&Survey_));
    try {
        TQORRandGen& gen = GetDefaultRandGen();
        int number = 0;
        // A report gets at least one analysis, and another as long as the draw at the end is not
        // 0. The number goes into the analysis title and stays the same over all draws for that
        // analysis.
        do {
            ++number;
            std::unique_ptr<TMURRepElemAnalysis> candidate;
            // Stops at the first candidate that fits; a rejected one is destroyed before the next
            // draw. Giving up closes the window unsaved, together with analyses already inserted.
            for (int draw = 0; !candidate && draw < MURTestGenMaxDraws; ++draw) {
                candidate = BuildCandidate(*window, wizard, number);
                if (!MURTestAnalysisFits(*candidate))
                    candidate.reset();
            }
            if (!candidate) {
                MURCloseTestWindow(*window);
                ShowErrorBox(Format(Tr(SMURTestGen_GivenUp), {wizard.WizClass().Name}));
                return;
            }
            // A table whose calculation the user stopped with Esc has blank cells: such a
            // report is no reference, and the user asked the run to stop.
            MURInsertNewAnalysis(*window, std::move(candidate), -1, wizard, false, true);
        } while (gen.RandomInt(2) != 0);

        QApplication::processEvents();
        window->SaveToFile(fileName);
        MURExportReportText(window->Report(), fs::path(fileName).replace_extension(".txt").string());
    } catch (...) {
        // Closed before the exception goes on, so that a failed report leaves no window behind.
        MURCloseTestWindow(*window);
        throw;
    }
    MURCloseTestWindow(*window);
}

void TMURBackwardCheckDialog_Form::GenerateParameters()
{
    MURSeedTestRandom();
    const std::vector<TMURPar*> classes = CheckedPars();
    const int passes = EditInteger(*ParCount_Edit);
    const int perFile = EditInteger(*MaxInFile_Edit);
    // One step per definition: 100 passes over 7 classes make 700. The lower bound keeps a
    // negative pass count from giving a negative maximum.
    Progress_ProgressBar->setRange(0, std::max(0, passes * static_cast<int>(classes.size())));
    Progress_ProgressBar->setValue(0);
    if (!ParFolder.empty())
        fs::create_directories(ParFolder);

    auto file = std::make_unique<TMURRWObjectFile>(&Survey_, MURRWObjectFileKind_Parameters);
    int inFile = 0;
    int number = 1;
    // Saves the current file and starts an empty one under the next number. It leaves inFile
    // alone, so the caller resets that.
    const auto write = [&] {
        file->SaveToFile(ParFolder + MURTestParFileName(number));
        file = std::make_unique<TMURRWObjectFile>(&Survey_, MURRWObjectFileKind_Parameters);
        ++number;
    };
    for (int r = 1; r <= passes; ++r)
        for (TMURPar* prototype : classes) {
            // Works on a copy, as the prototype is a parameter of a wizard in the survey. The name
            // is set before the file takes ownership.
            std::unique_ptr<TMURPar> par = CopyObject(*prototype);
            par->FillRandom();
            par->ContentChanged();
            par->SetName(prototype->ClassType().Name + " " + std::to_string(r));
            file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(par)));
            // With 3 passes over 5 classes and 10 per file, the first file gets 10 definitions and
            // the second 5. A limit of 0 or less is never met, so everything goes into one file.
            if (++inFile == perFile) {
                write();
                inFile = 0;
            }
            Progress_ProgressBar->setValue(Progress_ProgressBar->value() + 1);
        }
    // Writes the last, partly filled file; when the previous one was just completed, the new one
    // is empty and is not written.
    if (file->Elems().Count() > 0)
        write();
    QApplication::processEvents();
}
