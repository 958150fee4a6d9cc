#include "framework/app.h"

#include "framework/kernel.h"
#include "framework/prompt.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::unique_ptr<TQORApp>& AppRef()
{
    // Never destroyed: only FreeApp frees the application. A process ended by exit() while it
    // runs (the toolkit does so when its display connection breaks) must not free it from the
    // exit handlers, after the hooks its windows installed were torn down.
    static auto* app = new std::unique_ptr<TQORApp>;
    return *app;
}

TQORVersionCheckHook& VersionCheckHook()
{
    static TQORVersionCheckHook hook;
    return hook;
}

TQORProcessExitHandler DefaultExitHandler()
{
    // At once: no static destructors, which would free the application object (and the Qt
    // application with it) while its event loop is still on the stack.
    return [](int code) {
        std::fflush(nullptr);
        std::_Exit(code);
    };
}

TQORProcessExitHandler& ExitHandler()
{
    static TQORProcessExitHandler handler = DefaultExitHandler();
    return handler;
}

} // namespace

int RunApplication(const TQORAppClass& appClass)
{
    FreeApp();
    AppRef() = appClass();
    TQORApp* app = AppRef().get();
    if (!app)
        return QORExit_Failure;
    try {
        app->Init();
        app->Run();
        app->Done();
    } catch (const std::exception& e) {
        // The handler shows the error; the process must not then end as if all went well.
        app->HandleException(e);
        if (app->ExitCode() == QORExit_OK)
            app->SetExitCode(QORExit_Failure);
    }
    return app->ExitCode();
}

TQORApp* GetApp() { return AppRef().get(); }

void FreeApp() { AppRef().reset(); }

std::string ExceptionMessage(const std::exception& e)
{
    if (const auto* qe = dynamic_cast<const EQORException*>(&e))
        return qe->BuildMessage();
    return e.what();
}

void SetVersionCheckHook(TQORVersionCheckHook hook) { VersionCheckHook() = std::move(hook); }

void CheckAppVersion(const TQORApp& app)
{
    const TQORVersionCheckHook& hook = VersionCheckHook();
    if (!hook)
        return;
    try {
        hook([&app](TQORAppInfoKind kind) { return app.GetInfo(kind); });
    } catch (const EVerErr& e) {
        ShowErrorBox(e.what());
        QuitProcess(QORExit_VersionCheck);
    }
}

TQORProcessExitHandler SetProcessExitHandler(TQORProcessExitHandler handler)
{
    TQORProcessExitHandler old = std::move(ExitHandler());
    ExitHandler() = handler ? std::move(handler) : DefaultExitHandler();
    return old;
}

void QuitProcess(int code) { ExitHandler()(code); }
