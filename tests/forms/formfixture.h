#pragma once

#include "app/errorhandler.h"
#include "catalogue/cataloguelookup.h"
#include "core/localstore.h"
#include "doubles/fakebrowser.h"
#include "doubles/fakemovie.h"
#include "doubles/fakewatchclock.h"
#include "doubles/faketitlelookup.h"
#include "forms/main/tmainform.h"
#include "forms/player/tshowform.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Both windows built as start-up builds them, on test doubles of the browser
// and the movie control; error boxes are recorded instead of shown. The
// catalogue is the fake title lookup unless a test names a real server.
struct FormFixture
{
    explicit FormFixture(const QString &historyFolder = QString())
        : FormFixture(std::make_unique<FakeTitleLookup>(), historyFolder)
    {
    }

    explicit FormFixture(const CatalogueSettings &catalogue, const QString &historyFolder = QString())
        : FormFixture(std::make_unique<CatalogueLookup>(catalogue), historyFolder)
    {
    }

    // On a lookup of the test's own, a decorated fake for example.
    FormFixture(std::unique_ptr<TitleLookup> titles, const QString &historyFolder)
        : browser1(new FakeBrowser)
        , browser3(new FakeBrowser)
        , lookup(dynamic_cast<FakeTitleLookup *>(titles.get()))
    {
        ErrorHandler::setPresenter([this](const QString &title, const QString &text) {
            errorTitles.append(title);
            errors.append(text);
        });
        const QString dataFolder = historyFolder.isEmpty() ? folder.path() : historyFolder;
        mainform = std::make_unique<Tmainform>(std::move(titles), siteRoot(), browser1.data(), browser3.data(),
                                               dataFolder);
        store = std::make_unique<LocalStore>(LocalStore::pathIn(dataFolder));
        showform = new Tshowform(movies, *store, clock, mainform.get());
        mainform->attachPlayer(showform);
    }

    ~FormFixture() { ErrorHandler::setPresenter({}); }

    static QString siteRoot() { return QStringLiteral("http://site.test/"); }

    template<typename W>
    W *find(const char *name) const
    {
        return mainform->findChild<W *>(QLatin1String(name));
    }

    QTemporaryDir folder;
    // The player's settings and places, beside the history as the program keeps them: a fixture
    // made on the folder of an earlier one starts as a restarted program would.
    std::unique_ptr<LocalStore> store;
    // Watching time moves only when a test moves it.
    FakeWatchClock clock;
    FakeMovieFactory movies;
    QPointer<FakeBrowser> browser1;
    QPointer<FakeBrowser> browser3;
    std::unique_ptr<Tmainform> mainform;
    Tshowform *showform = nullptr;
    // The window's lookup when it is the fake; null on a real server.
    FakeTitleLookup *lookup = nullptr;
    QStringList errors;
    QStringList errorTitles;
};
