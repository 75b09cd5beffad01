// Start-up: the splash picture while both windows are built, then the loop.
#include "application.h"
#include "buildconfig.h"
#include "shutdownsignals.h"
#include "singleinstance.h"
#include "systemwatchclock.h"
#include "translations.h"

#include "catalogue/cataloguelookup.h"
#include "catalogue/keptanswerslookup.h"
#include "core/connectivity.h"
#include "core/errorreport.h"
#include "core/error.h"
#include "core/familycontrols.h"
#include "core/familypolicy.h"
#include "core/historyfile.h"
#include "core/localstore.h"
#include "core/moviestore.h"
#include "core/parentpin.h"
#include "forms/formsupport.h"
#include "forms/main/tmainform.h"
#include "forms/player/tshowform.h"
#include "forms/splash/tform1.h"
#include "platform/platformsetup.h"
#include "platform/rufflemovie.h"
#include "platform/webenginebrowser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

CatalogueSettings catalogueSettings()
{
    CatalogueSettings settings;
    settings.host = QLatin1String(BuildConfig::CatalogueHost);
    settings.port = BuildConfig::CataloguePort;
    settings.password = QLatin1String(BuildConfig::CataloguePassword);
    return settings;
}

// Beside the executable when the history can be saved there (a portable copy, existing users'
// files). An installed program keeps each user's files in the user's data folder, even for a
// user, such as root, who could write to the program's folder.
QString historyFolder()
{
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString programDir = QCoreApplication::applicationDirPath();
    const bool installed = QFileInfo::exists(QDir(programDir).filePath(QStringLiteral("installed-copy")));
    const QString folder = installed ? dataDir : HistoryFile::location(programDir, dataDir);
    if (folder == dataDir)
        QDir().mkpath(dataDir);
    return folder;
}

// False once the window has closed: there is nothing left to bring up.
bool bringToFront(QWidget *window)
{
    if (!window->isVisible())
        return false;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

void loadSkin(QApplication &app)
{
    QFile skin(QStringLiteral(":/skin/neonnight.qss"));
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
}

// Honours a launcher's request for a maximised or minimised first window.
void showMainWindow(QWidget *window)
{
#ifdef Q_OS_WIN
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        if (startup.wShowWindow == SW_SHOWMAXIMIZED || startup.wShowWindow == SW_MAXIMIZE) {
            window->showMaximized();
            return;
        }
        if (startup.wShowWindow == SW_SHOWMINIMIZED || startup.wShowWindow == SW_MINIMIZE
            || startup.wShowWindow == SW_SHOWMINNOACTIVE) {
            window->showMinimized();
            return;
        }
    }
#endif
    window->show();
}

} // namespace

int main(int argc, char *argv[])
{
    preparePlatform();
    // The web views want shared GL contexts, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Application app(argc, argv);
    Translations::install(app, QLocale::system().uiLanguages());
    const QString history = historyFolder();
    SingleInstance instance(SingleInstance::runtimeFolder(), SingleInstance::nameFor(HistoryFile::pathBeside(history)));
    bool first = true;
    if (!ErrorReport::run([&] { first = instance.claim(); }))
        return 1;
    if (!first)
        return 0;
    app.setWindowIcon(FormSupport::applicationIcon());
    loadSkin(app);

    // The loop does not run yet, so the splash is painted by hand.
    auto splash = std::make_unique<TForm1>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Opened once the home page is in, so that it costs start-up nothing; a player needed earlier
    // opens it then. Its quick check runs on a worker before, so that opening on this thread is
    // quick; the worker is waited for at exit.
    const QString storePath = LocalStore::pathIn(history);
    LocalStore store(storePath);
    std::thread storeCheck;
    SystemWatchClock clock;
    // The administrator's file is small and read now, so that its controls hold from the first
    // click; the parents' own choice comes with the store.
    FamilyControls family(store, clock, FamilyPolicy::load());
    ParentPin pin(store, clock);
    // Whether the site and the catalogue answered last time: one for every part that asks them.
    Connectivity connectivity;
    // The movies played in full, beside the store, under the administrator's cap until the
    // parents' choice is read; its leftovers go once the store is open.
    MovieStore movieStore(store, MovieStore::folderBeside(storePath), family.inForceSoFar().movieStoreBytes());
    QObject::connect(&family, &FamilyControls::changed, &family, [&movieStore, &family] {
        ErrorReport::run([&] { movieStore.setCap(family.movieStoreBytes()); });
    });
    RuffleMovieFactory movies(QUrl(QLatin1String(BuildConfig::SiteRoot)), QString(), &movieStore, &connectivity);
    // The site's pages keep their cache beside the store, so that pages seen before show
    // when the site cannot be reached.
    QWebEngineProfile *siteProfile = WebEngineBrowser::siteProfile(history);
    auto *home = new WebEngineBrowser(siteProfile, &connectivity);
    // The lists play what the catalogue answered before while it cannot be reached.
    auto titles = std::make_unique<KeptAnswersLookup>(std::make_unique<CatalogueLookup>(catalogueSettings()),
                                                      store, connectivity);
    auto mainform = std::make_unique<Tmainform>(std::move(titles), QLatin1String(BuildConfig::SiteRoot),
                                                home, new WebEngineBrowser(siteProfile),
                                                history);
    // Ruffle warms up once the home page is in and the loop is idle, so it
    // delays neither the page nor the first click.
    QObject::connect(home, &WebEngineBrowser::pageLoaded, mainform.get(),
                     [&movies, &store, &storeCheck, &storePath, &family, &movieStore, window = mainform.get()] {
        QTimer::singleShot(0, window, [&movies, &store, &storeCheck, &storePath, &family, &movieStore, window] {
            movies.warmUp();
            storeCheck = std::thread([&store, &storePath, &family, &movieStore, window] {
                const LocalStore::Checkup checkup = LocalStore::check(storePath);
                QMetaObject::invokeMethod(window, [&store, &family, &movieStore, window, checkup] {
                    store.open(checkup);
                    const QString notice = store.takeNotice();
                    if (!notice.isEmpty())
                        ErrorReport::report(std::make_exception_ptr(Error(notice)));
                    ErrorReport::run([&family] { family.reload(); });
                    ErrorReport::run([&movieStore] { movieStore.removeLeftovers(); });
                    ErrorReport::run([window] { window->refreshKeptMarks(); });
                }, Qt::QueuedConnection);
            });
        });
    }, Qt::SingleShotConnection);
    auto *showform = new Tshowform(movies, store, clock, mainform.get());
    mainform->attachPlayer(showform);
    mainform->attachFamily(family, pin);
    mainform->attachConnectivity(connectivity);
    showform->attachFamily(family);
    showform->attachMovieStore(movieStore);
    mainform->attachMovieStore(movieStore);

    splash.reset();
    closeOnShutdownSignals(mainform.get());
    showMainWindow(mainform.get());
    instance.setShowHandler([window = mainform.get()] { return bringToFront(window); });
    // The history is saved by now; a start during the slow shutdown that follows opens a window
    // of its own.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::release);
    const int result = app.exec();
    // Its finding, posted to the window, goes with the window.
    if (storeCheck.joinable())
        storeCheck.join();
    mainform.reset();
    // The window hands its browsers over for deferred deletion; the loop has ended.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
