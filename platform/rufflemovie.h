#pragma once

#include "platform/moviecontrol.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class MoviePage;
class QLabel;
class QWebEngineProfile;
class QWebEngineView;
class Connectivity;
class MovieStore;
class RuffleSchemeHandler;

// The movie control: a web view with a player page of ours hosting Ruffle.
// Every control has a player of its own, under a token of its own, in a page
// that may have played the movie before: nothing of that movie is left there.
class RuffleMovie : public MovieControl
{
    Q_OBJECT

public:
    // Offered the page when its control goes; true when it took the page.
    using PageTaker = std::function<bool(MoviePage *page)>;

    // Takes over page (made by RuffleMovieFactory, loaded or loading). A
    // page still sound when the control goes is offered to takeBack.
    RuffleMovie(MoviePage *page, RuffleSchemeHandler *handler, QWidget *parent, PageTaker takeBack = {});
    ~RuffleMovie() override;

    QWidget *widget() override;
    bool isMovieWindow(const QObject *target) const override;
    void setMovie(const QString &url) override;
    void Play() override;
    void StopPlay() override;
    void Rewind() override;
    void Stop() override;
    void Back() override;
    void Forward() override;
    void setVolume(int percent) override;
    void seek(int frame) override;

Q_SIGNALS:
    // Ruffle has read the movie's header.
    void movieLoaded();
    // The movie could not be loaded or played on; the message is shown in
    // the movie area.
    void movieFailed(const QString &message);
    // An FSCommand sent by the movie.
    void fsCommand(const QString &command, const QString &args);
    // The movie's view was hidden with its window and stayed hidden: the
    // player was closed. A window that changes its frame hides and shows
    // again at once, which is no hiding.
    void hidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class MoviePage;

    void pageLoaded();
    void openMovie();
    // argument: JavaScript text, e.g. a number.
    void command(const QString &name, const QString &argument = QString());
    void runCommand(const QString &arguments);
    void sendVolume();
    void pageMessage(const QString &message);
    // The page's renderer is gone, and the page with it.
    void pageDied();
    // Covers the movie's area with text and says the movie failed; once
    // only, unless the page dies after.
    void showFailure(const QString &text);

    QPointer<QWebEngineView> m_view;
    MoviePage *m_page;
    RuffleSchemeHandler *m_handler;
    PageTaker m_takeBack;
    QString m_movieUrl;
    bool m_pageReady = false;
    // The arguments of commands given before the page loaded.
    QStringList m_pending;
    int m_volume = 100;
    // The main timeline's frame count as reported; frames lie within it.
    int m_totalFrames = 0;
    bool m_dead = false;
    // The control's own message covers the page's.
    bool m_failed = false;
    // The page said the movie failed.
    bool m_pageFailed = false;
    QLabel *m_message = nullptr;
};

// Makes RuffleMovie controls that share one browser profile and the scheme
// handler serving the player page, Ruffle's files and the proxied site.
// Keeps a spare player page that has loaded and compiled Ruffle, so that a
// movie starts without waiting for that. A control that goes hands its page
// on to the next one, with a fresh player under a fresh token, unless a
// spare is waiting already.
class RuffleMovieFactory : public MovieControlFactory
{
public:
    // siteRoot: the site every movie may load files from, besides its own
    // host. rufflePath: the folder with Ruffle's files; empty means "ruffle"
    // beside the executable. store keeps the movies played in full and plays
    // them without the site; connectivity hears whether the site answered;
    // either may be null (see RuffleSchemeHandler). Both outlive its movies.
    explicit RuffleMovieFactory(const QUrl &siteRoot, const QString &rufflePath = QString(),
                                MovieStore *store = nullptr, Connectivity *connectivity = nullptr);
    ~RuffleMovieFactory() override;

    MovieControl *create(QWidget *parent) override;
    // Prepares a spare page unless there is one; does nothing when Ruffle's
    // files are missing (create reports that).
    void warmUp();

private:
    bool ruffleInstalled() const;
    void makeProfile();
    // A page loading the player, without a view until a control takes it;
    // warm: the page compiles Ruffle at once.
    MoviePage *makePage(bool warm);
    // Prepares the next spare once the movie's player is hidden and the
    // program is idle: a spare beside a playing movie would cost as much
    // memory as the movie's own page.
    void warmUpAfter(RuffleMovie *movie);
    // The page of a control that went, ready for the next movie; false when
    // a spare is waiting already or the page's renderer has ended.
    bool takeBack(MoviePage *page);
    void keepSpare(MoviePage *page);

    QUrl m_siteRoot;
    QString m_rufflePath;
    MovieStore *m_store;
    Connectivity *m_connectivity;
    QWebEngineProfile *m_profile = nullptr;
    RuffleSchemeHandler *m_handler = nullptr;
    // Parent of the deferred warm-ups, which end with the factory.
    QObject m_context;
    MoviePage *m_sparePage = nullptr;
};
