#include "framework/gui/app_gui.h"

#include "framework/cmdline.h"
#include "framework/files.h"
#include "framework/gui/app_gui_form.h"
#include "framework/gui/esc_abort.h"
#include "framework/gui/file_dialog.h"
#include "framework/gui/msgbox.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/settings.h"
#include "framework/shell.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QUrl>
#include <QWidget>

#include <clocale>
#include <filesystem>

namespace {

// The settings section that keeps, one value per extension, the associations the user
// declined: 0 means not to offer it again.
const char* const FileTypesSection = "FileTypes";

} // namespace

TQORQtApplication::TQORQtApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program writes and reads numbers through the C library with the point, and puts the
    // user's separators in from its format settings (taken from QLocale, which this does not
    // change). Left in a locale with a decimal comma, the library would write "0,5" where the
    // program looks for "0.5", and every figure of a table would lose its digits.
    std::setlocale(LC_NUMERIC, "C");
}

bool TQORQtApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowErrorBox(ExceptionMessage(e));
    } catch (...) {
        ShowErrorBox("<PLK>Nieznany błąd.<ENU>Unknown error.");
    }
    return false;
}

TQORAppGUI::TQORAppGUI()
{
    if (!QApplication::instance()) {
        QtArgStore_.push_back("qor-analyzer");
        for (const std::string& arg : GetCommandLineArgs())
            QtArgStore_.push_back(arg);
        for (std::string& arg : QtArgStore_)
            QtArgv_.push_back(arg.data());
        QtArgv_.push_back(nullptr);
        QtArgc_ = static_cast<int>(QtArgStore_.size());
        OwnApplication_ = std::make_unique<TQORQtApplication>(QtArgc_, QtArgv_.data());
    }
    // The main window, not a hidden application window, owns the task-bar entry: that is how
    // Qt works already, so there is nothing to switch.
    Prompt_ = std::make_unique<TQORQtUserPrompt>();
    if (IQORUserPrompt* previous = SetUserPrompt(Prompt_.get()))
        SetUserPrompt(previous); // a test's scripted prompt stays in charge
    FileDialogs_ = std::make_unique<TQORQtFileDialogService>();
    if (IQORFileDialogService* previous = SetFileDialogService(FileDialogs_.get()))
        SetFileDialogService(previous); // and so do its scripted dialogs
    EscCheck_ = std::make_unique<TQOREscAbortCheck>();
    if (IQORAbortCheck* previous = SetAbortCheck(EscCheck_.get()))
        SetAbortCheck(previous); // and its abort check
    TQORShellOpener previousOpener = SetShellOpener([](const std::string& target, bool isLocalFile) {
        const QString t = QString::fromStdString(target);
        return QDesktopServices::openUrl(isLocalFile ? QUrl::fromLocalFile(t) : QUrl(t));
    });
    if (previousOpener)
        SetShellOpener(std::move(previousOpener));
    else
        OwnsOpener_ = true;
    InstallQtLocaleProviders();
    GetLangManager().UpdateFormatSettings();
}

TQORAppGUI::~TQORAppGUI()
{
    Forms_.clear();
    if (&GetUserPrompt() == Prompt_.get())
        SetUserPrompt(nullptr);
    if (GetFileDialogService() == FileDialogs_.get())
        SetFileDialogService(nullptr);
    if (OwnsOpener_)
        SetShellOpener(nullptr);
    if (IQORAbortCheck* current = SetAbortCheck(nullptr); current != EscCheck_.get())
        SetAbortCheck(current);
    EscCheck_.reset();
    OwnApplication_.reset();
}

void TQORAppGUI::HandleException(const std::exception& e)
{
    ShowErrorBox(ExceptionMessage(e));
    SetExitCode(QORExit_Failure);
}

void TQORAppGUI::Init()
{
    TQORApp::Init();
    CreateForms();
    RegisterFileTypes();
}

void TQORAppGUI::Run()
{
    QWidget* main = MainForm();
    if (!main)
        return;
    if (!main->isVisible())
        main->show();
    SetExitCode(QApplication::exec());
}

void TQORAppGUI::CheckVersion() { CheckAppVersion(*this); }

void TQORAppGUI::RegisterFileTypes()
{
    TDynStringArr extensions = GetFileExtensions();
    if (extensions.empty())
        return;
    // The extensions the user declined on an earlier start are kept in the main form's
    // settings and not offered again; the preferences can still register them.
    // A store holds the keys as they were read; none is kept open across the question, so
    // that the answer is written over what the file holds then (another instance of the
    // program may have saved its settings meanwhile).
    auto* form = dynamic_cast<TQORAppGUIForm*>(MainForm());
    const bool usesSettings = form && form->UsesSettings();
    const std::string root = usesSettings ? form->GetSettingsKey() : std::string();
    if (IQORSettingsStorePtr store = usesSettings ? form->CreateSettingsStore() : nullptr)
        QORWithSettingsKey(*store, root, FileTypesSection, false, [&] {
            std::erase_if(extensions, [&](const std::string& ext) { return !store->ReadBool(ext, true); });
        });
    if (extensions.empty())
        return;
    std::string name = Tr(GetInfo(QORInfo_ProductName));
    for (size_t at; (at = name.find("\r\n")) != std::string::npos;)
        name.replace(at, 2, " ");
    TDynStringArr declined;
    OfferFileTypeRegistration(extensions, GetProgramPath(), name, [this] { return WriteAppIconFile(); }, &declined);
    IQORSettingsStorePtr store = usesSettings && !declined.empty() ? form->CreateSettingsStore() : nullptr;
    if (store) {
        try {
            QORWithSettingsKey(*store, root, FileTypesSection, true, [&] {
                for (const std::string& ext : declined)
                    store->WriteBool(ext, false);
            });
        } catch (const std::exception&) {
            // Settings that cannot be written only mean the question comes again.
        }
    }
}

std::string TQORAppGUI::WriteAppIconFile() const
{
    const QIcon icon = QApplication::windowIcon();
    const std::string home = GetXdgDataHome();
    if (icon.isNull() || home.empty())
        return {};
    const QImage image = icon.pixmap(256, 256).toImage();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return {};
    const std::string program = std::filesystem::path(GetProgramPath()).stem().string();
    const std::filesystem::path folder = std::filesystem::path(home) / "icons" / "hicolor" / "256x256" / "apps";
    try {
        std::filesystem::create_directories(folder);
        const std::string path = (folder / ((program.empty() ? "qor-analyzer" : program) + ".png")).string();
        WriteFileAtomic(path, std::string_view(png.constData(), static_cast<size_t>(png.size())));
        return path;
    } catch (const std::exception&) {
        return {};
    }
}

QWidget* TQORAppGUI::MainForm() const { return Forms_.empty() ? nullptr : Forms_.front().get(); }

void TQORAppGUI::AddFormWidget(std::unique_ptr<QWidget> form)
{
    if (form)
        Forms_.push_back(std::move(form));
}

namespace {

char AsciiOr(QString s, char fallback)
{
    if (s.size() == 1 && s[0].unicode() < 0x80)
        return static_cast<char>(s[0].unicode());
    return fallback;
}

// A Qt date or time format in the runtime's notation: "M" months, "n" minutes, "h" hours.
std::string ToRuntimeFormat(const QString& qt)
{
    std::string out;
    for (QChar c : qt) {
        switch (c.unicode()) {
        case 'M': out += 'm'; break;
        case 'm': out += 'n'; break;
        case 'H': out += 'h'; break;
        case 't': break;
        default: out += c.toLatin1() ? c.toLatin1() : ' ';
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

char FirstSeparator(const QString& format, char fallback)
{
    for (QChar c : format)
        if (!c.isLetter())
            return c.unicode() < 0x80 && !c.isSpace() ? static_cast<char>(c.unicode()) : fallback;
    return fallback;
}

} // namespace

TFormatSettings QtLocaleFormatSettings()
{
    const QLocale locale;
    TFormatSettings fs;
    fs.DecimalSeparator = AsciiOr(locale.decimalPoint(), '.');
    fs.ThousandSeparator = AsciiOr(locale.groupSeparator(), ' ');
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator = ' ';
    // Qt does not give the list separator; where the comma is the decimal sign it is ";".
    fs.ListSeparator = fs.DecimalSeparator == ',' ? ';' : ',';
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    fs.ShortDateFormat = ToRuntimeFormat(shortDate);
    fs.LongDateFormat = ToRuntimeFormat(locale.dateFormat(QLocale::LongFormat));
    fs.DateSeparator = FirstSeparator(shortDate, '-');
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    fs.ShortTimeFormat = ToRuntimeFormat(shortTime);
    fs.LongTimeFormat = ToRuntimeFormat(locale.timeFormat(QLocale::LongFormat));
    fs.TimeSeparator = FirstSeparator(shortTime, ':');
    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat).toStdString();
        fs.LongMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat).toStdString();
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // the settings list Sunday first, Qt counts Monday = 1
        fs.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat).toStdString();
        fs.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat).toStdString();
    }
    return fs;
}

std::string QtSystemLanguage()
{
    return QLocale().language() == QLocale::Polish ? "PLK" : "ENU";
}

void InstallQtLocaleProviders()
{
    SetSystemFormatSettingsProvider(QtLocaleFormatSettings);
    SetSystemLanguageProvider(QtSystemLanguage);
}
