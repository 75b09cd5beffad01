/*
 * Runs the main window. It builds its widgets and connects buttons, menus, list clicks, keys and
 * browser events to handler methods. Those handlers pass user actions to the title lookup, the
 * embedded browser and the player window. Titles from the category tree, search results, playlist
 * and history go either to getshow, which opens a detail page, or to getplay and OpenMovie, which
 * resolve a movie address and hand it to the player; a movie that starts is added to history. The
 * attach methods link objects made elsewhere after construction, and attachMovieStore reads the
 * player's icons, so attachPlayer must come before it.
 */
#include "tmainform.h"

#include "catalogue/titlelookup.h"
#include "core/connectivity.h"
#include "core/errorreport.h"
#include "core/familycontrols.h"
#include "core/historyfile.h"
#include "core/movieaddress.h"
#include "core/playlink.h"
#include "core/playtrace.h"
#include "core/sitepages.h"
#include "core/titlelistmodel.h"
#include "core/titletreemodel.h"
#include "forms/main/listclicks.h"
#include "forms/main/listkeys.h"
#include "forms/main/playlistbox.h"
#include "forms/main/titlelist.h"
#include "forms/main/titlelistview.h"
#include "forms/parents/tparentsform.h"
#include "forms/player/tshowform.h"
#include "platform/browsercontrol.h"
#include "platform/enginecallback.h"
#include "platform/moviecontrol.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QToolButton>
#include <QTreeView>

Tmainform::Tmainform(std::unique_ptr<TitleLookup> lookup, const QString &siteRoot,
                     BrowserControl *webBrowser1, BrowserControl *webBrowser3,
                     const QString &historyFolder, QWidget *parent)
    : QWidget(parent)
    , m_siteRoot(siteRoot)
    , m_history(HistoryFile::pathBeside(historyFolder))
    , m_lookup(std::move(lookup))
    , m_routes(siteRoot, *m_lookup)
    , WebBrowser1(webBrowser1)
    , WebBrowser3(webBrowser3)
{
    // The layout is built before connectEvents, which connects the widgets the layout made.
    buildLayout();
    connectEvents();
    ErrorReport::run([this] { FormCreate(); });
}

Tmainform::~Tmainform()
{
    // releaseBrowser nulls each pointer, so a browser that FormClose already released is skipped
    // here.
    releaseBrowser(WebBrowser1);
    releaseBrowser(WebBrowser3);
}

// A browser may be freed from inside one of its own callbacks (a close that a
// handler or a shutdown signal started), so it goes once the engine's call has
// returned; it reports nothing to this window any more.
void Tmainform::releaseBrowser(BrowserControl *&browser)
{
    if (!browser)
        return;
    browser->disconnect(this);
    browser->deleteLater();
    // Nulling the caller's own pointer is what makes a second call, such as the destructor's after
    // FormClose, stop at the null check.
    browser = nullptr;
}

void Tmainform::attachPlayer(Tshowform *player)
{
    m_showform = player;
    // The adapter plays through playFromPlaylist, so a movie the player starts from its playlist
    // is marked with the Playlist source.
    m_playlist = std::make_unique<PlaylistBox>(sListBox4, [this](const QString &title) { playFromPlaylist(title); });
    m_showform->attachPlaylist(m_playlist.get());
    FormSupport::connectGuarded(m_showform, &Tshowform::linkOpened, this, &Tmainform::showformLinkOpened);
    setIcons();
}

void Tmainform::attachFamily(FamilyControls &family, ParentPin &pin)
{
    m_family = &family;
    m_pin = &pin;
    m_routes.attach(family);
    FormSupport::connectGuarded(m_family, &FamilyControls::changed, this, &Tmainform::familyChanged);
    buildTree();
}

void Tmainform::attachConnectivity(Connectivity &connectivity)
{
    m_connectivity = &connectivity;
    // Sized as it shows, in the skin in force then.
    const auto showOffline = [this](bool offline) {
        offlineLabel->adjustSize();
        offlineLabel->setVisible(offline);
    };
    showOffline(connectivity.isOffline());
    // The label is the connection's context, so the connection ends when the label goes.
    connect(&connectivity, &Connectivity::offlineChanged, offlineLabel, showOffline);
}

// The store's parents' choice arrives after start-up, and the parents' window saves new ones.
void Tmainform::familyChanged()
{
    buildTree();
    // When search stops being allowed, results already on screen are cleared and hidden rather
    // than left in view.
    if (!m_routes.searchAllowed()) {
        sListBox3->titles()->clear();
        sListBox3->hide();
    }
}

void Tmainform::connectEvents()
{
    using FormSupport::connectGuarded;
    FormSupport::connectButtons(this, bottomBar());
    FormSupport::connectButtons(this, playlistBar());
    FormSupport::connectMenus(this, menus());
    connectGuarded(sButton1, &QAbstractButton::clicked, this, &Tmainform::sButton1Click);
    connectGuarded(sEdit1, &QLineEdit::textChanged, this, &Tmainform::sEdit1Change);
    // Also while the player window is in front.
    auto *parentsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), this);
    parentsKey->setContext(Qt::ApplicationShortcut);
    connectGuarded(parentsKey, &QShortcut::activated, this, &Tmainform::openParents);

    // Scroll areas report the context-menu position in viewport coordinates, so the position is
    // mapped from the viewport for them and from the widget itself for anything else.
    const auto popup = [this](QWidget *owner, QMenu *menu) {
        connect(owner, &QWidget::customContextMenuRequested, this, [owner, menu](const QPoint &pos) {
            const auto *view = qobject_cast<QAbstractScrollArea *>(owner);
            menu->popup((view ? view->viewport() : owner)->mapToGlobal(pos));
        });
    };
    // Keep or forget, whichever the title needs; neither without a movie store.
    const auto prepareKeeping = [this](QMenu *menu, const TitleListView *list, const char *keep, const char *forget) {
        // The actions are prepared each time the menu opens, so they match the entry selected at
        // that moment.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, list, keep, forget] {
            m_kept.prepare(list, FormSupport::menuAction(menu, keep), FormSupport::menuAction(menu, forget));
        });
    };
    prepareKeeping(PopupMenu1, sListBox1, "keepHistoryTitle", "forgetHistoryTitle");
    prepareKeeping(PopupMenu3, sListBox4, "keepPlaylistTitle", "forgetPlaylistTitle");
    popup(sTreeView1, PopupMenu2);
    popup(sListBox4, PopupMenu3);
    popup(sListBox1, PopupMenu1);

    ListClicks *treeClicks = ListClicks::watch(sTreeView1);
    connectGuarded(treeClicks, &ListClicks::clicked, this, &Tmainform::sTreeView1Click);
    connectGuarded(treeClicks, &ListClicks::doubleClicked, this, &Tmainform::sTreeView1DblClick);
    connectGuarded(ListClicks::watch(sListBox3), &ListClicks::doubleClicked, this, &Tmainform::sListBox3DblClick);
    connectGuarded(ListClicks::watch(sListBox4), &ListClicks::doubleClicked, this, &Tmainform::sListBox4DblClick);
    connectGuarded(ListClicks::watch(sListBox1), &ListClicks::doubleClicked, this, &Tmainform::sListBox1DblClick);

    // The keyboard reaches the same handlers; the Menu key opens the menus above.
    connectGuarded(ListKeys::watch(sTreeView1), &ListKeys::enterPressed, this, &Tmainform::sTreeView1Enter);
    connectGuarded(ListKeys::watch(sListBox3), &ListKeys::enterPressed, this, &Tmainform::sListBox3DblClick);
    ListKeys *playlistKeys = ListKeys::watch(sListBox4);
    // Enter in the playlist plays the title, while a double-click shows its page and adds it to
    // history.
    connectGuarded(playlistKeys, &ListKeys::enterPressed, this, &Tmainform::sSpeedButton2Click);
    connectGuarded(playlistKeys, &ListKeys::deletePressed, this, &Tmainform::sSpeedButton6Click);
    connectGuarded(playlistKeys, &ListKeys::moveUpPressed, this, &Tmainform::sSpeedButton4Click);
    connectGuarded(playlistKeys, &ListKeys::moveDownPressed, this, &Tmainform::sSpeedButton5Click);
    ListKeys *historyKeys = ListKeys::watch(sListBox1);
    // Enter in the history list plays the title, and Delete removes it.
    connectGuarded(historyKeys, &ListKeys::enterPressed, this, &Tmainform::N18Click);
    connectGuarded(historyKeys, &ListKeys::deletePressed, this, &Tmainform::N2Click);
    connectGuarded(sEdit1, &QLineEdit::returnPressed, this, &Tmainform::sButton1Click);
    // Down and Alt+Down open the talent-show button's drop-down menu; as widget shortcuts they
    // fire only while that button has focus.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Down), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
        auto *talentShowKey = new QShortcut(keys, sButton10, nullptr, nullptr, Qt::WidgetShortcut);
        connect(talentShowKey, &QShortcut::activated, static_cast<QToolButton *>(sButton10), &QToolButton::showMenu);
    }

    // The engine calls these from inside its own call: a box opened there
    // would run a nested loop over a page that may go away meanwhile.
    const auto engineEvent = [this](auto handler) {
        // handler is a member function pointer; the returned lambda takes whatever arguments the
        // signal sends and calls the handler with them inside runEngineCallback.
        return [this, handler](auto... args) { runEngineCallback([&] { (this->*handler)(args...); }); };
    };
    connect(WebBrowser1, &BrowserControl::BeforeNavigate2, this, engineEvent(&Tmainform::WebBrowser1BeforeNavigate2));
    connect(WebBrowser1, &BrowserControl::NewWindow2, this, engineEvent(&Tmainform::WebBrowser1NewWindow2));
    connect(WebBrowser1, &BrowserControl::CommandStateChange, this, engineEvent(&Tmainform::WebBrowser1CommandStateChange));
    connect(WebBrowser3, &BrowserControl::BeforeNavigate2, this, engineEvent(&Tmainform::WebBrowser3BeforeNavigate2));
    connectGuarded(WebBrowser1, &BrowserControl::offlinePlaylistWanted, this, &Tmainform::WebBrowser1OfflinePlaylistWanted);
}

void Tmainform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; m_shown limits the first-show work to one run.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    // The tabs have laid out their pages by now.
    WebBrowser1->widget()->show();
    // Only a window in the normal state is centred; a maximized, minimized or full-screen one
    // keeps its place.
    if (windowState() == Qt::WindowNoState)
        FormSupport::centreOnScreen(this);
    ErrorReport::run([this] { FormShow(); });
}

void Tmainform::closeEvent(QCloseEvent *event)
{
    // Stays open unless every close step succeeded.
    event->ignore();
    if (ErrorReport::run([this] { FormClose(); })) {
        event->accept();
        // Quitting ends the event loop, so the program stops even while other windows, such as the
        // player, are open.
        QCoreApplication::quit();
    }
}

void Tmainform::FormCreate()
{
    // Start-up opens the site root without its last character, while the home button navigates to
    // m_siteRoot unchanged.
    WebBrowser1->Navigate(m_siteRoot.chopped(1));
}

void Tmainform::FormShow()
{
    // One reset: the list repaints once, with nothing selected.
    sListBox1->titles()->setTitles(m_history.load());
}

void Tmainform::FormClose()
{
    // What the player keeps is worth a message, not a window that will not close.
    if (m_showform)
        ErrorReport::run([this] { m_showform->programEnds(); });
    // The result of the player's step is ignored, so the history is saved either way.
    m_history.save(sListBox1->titles()->titles());

    // A close that failed after this point must not free the browsers twice.
    releaseBrowser(WebBrowser1);
    releaseBrowser(WebBrowser3);
    m_lookup->disconnect();
}

void Tmainform::sButton2Click()
{
    // The button's own caption records whether the panel shows; each branch flips both the panel
    // and the caption, so the two stay in step.
    if (sButton2->text() == tr("关闭列表")) {
        sPanel1->hide();
        sButton2->setText(tr("显示列表"));
    } else {
        sPanel1->show();
        sButton2->setText(tr("关闭列表"));
    }
}

// Site navigation

void Tmainform::navigateSite(const QString &relative)
{
    // Once FormClose has released the browser, site navigation does nothing.
    if (WebBrowser1)
        WebBrowser1->Navigate(m_siteRoot + relative);
}

void Tmainform::sButton11Click() { navigateSite({}); }
void Tmainform::sButton3Click() { navigateSite(QLatin1String(SitePages::Newest)); }
void Tmainform::sButton5Click() { navigateSite(QLatin1String(SitePages::Popular)); }
void Tmainform::sButton6Click() { navigateSite(QLatin1String(SitePages::Recommended)); }
void Tmainform::sButton10Click() { navigateSite(QLatin1String(SitePages::TalentShow)); }
void Tmainform::N26Click() { navigateSite(QLatin1String(SitePages::Dance)); }
void Tmainform::N27Click() { navigateSite(QLatin1String(SitePages::Singing)); }
void Tmainform::N28Click() { navigateSite(QLatin1String(SitePages::Instruments)); }
void Tmainform::N29Click() { navigateSite(QLatin1String(SitePages::Painting)); }
void Tmainform::N30Click() { navigateSite(QLatin1String(SitePages::Sports)); }
void Tmainform::sSpeedButton1Click() { navigateSite(QLatin1String(SitePages::About)); }

void Tmainform::sButton7Click()
{
    if (WebBrowser1)
        WebBrowser1->GoBack();
}

void Tmainform::sButton8Click()
{
    if (WebBrowser1)
        WebBrowser1->GoForward();
}

void Tmainform::sButton9Click()
{
    if (WebBrowser1)
        WebBrowser1->Refresh();
}

void Tmainform::attachMovieStore(MovieStore &store)
{
    // Marks kept titles in the playlist and history with icon 25 from the player's image list;
    // m_showform must already be set.
    m_kept.attach(store, {sListBox4, sListBox1}, m_showform->sAlphaImageList1().icon(25));
}

void Tmainform::refreshKeptMarks()
{
    m_kept.refresh();
}

void Tmainform::keepHistoryTitle() { m_kept.setKept(sListBox1, true); }
void Tmainform::forgetHistoryTitle() { m_kept.setKept(sListBox1, false); }
void Tmainform::keepPlaylistTitle() { m_kept.setKept(sListBox4, true); }
void Tmainform::forgetPlaylistTitle() { m_kept.setKept(sListBox4, false); }

void Tmainform::openParents()
{
    if (m_family)
        Tparentsform::open(*m_family, *m_pin, this);
}

void Tmainform::WebBrowser1CommandStateChange(int command, bool enable)
{
    if (command == BrowserControl::CommandForward)
        sButton8->setEnabled(enable);
    else if (command == BrowserControl::CommandBack)
        sButton7->setEnabled(enable);
}

// The site is out of reach: the playlist is what there is to play.
void Tmainform::WebBrowser1OfflinePlaylistWanted()
{
    // sButton2Click is reused so the button caption follows the panel.
    if (sPanel1->isHidden())
        sButton2Click();
    sPageControl1->setCurrentWidget(sTabSheet3);
}

// New windows go to WebBrowser3, whose navigations are then cancelled and redone in WebBrowser1.
void Tmainform::WebBrowser1NewWindow2(BrowserControl **ppDisp)
{
    *ppDisp = WebBrowser3;
}

// A page a movie opens comes up in the browser, as the site's pop-ups do.
void Tmainform::showformLinkOpened(const QUrl &url)
{
    m_routes.checkAddress(url.toString());
    WebBrowser1->Navigate(url.toString());
    raise();
    activateWindow();
}

void Tmainform::WebBrowser3BeforeNavigate2(const QString &url, bool *cancel)
{
    *cancel = true;
    m_routes.checkAddress(url);
    WebBrowser1->Navigate(url);
}

void Tmainform::WebBrowser1BeforeNavigate2(const QString &url, bool *cancel)
{
    // The route check runs first and may cancel on its own; a play link is cancelled whatever it
    // decided, and is handled here instead of loaded.
    m_routes.checkAddress(url, cancel, WebBrowser1->navigatingFrame());
    if (!PlayLink::isPlayLink(url))
        return;
    PlayTrace::mark("play link");
    *cancel = true;
    const QString id = PlayLink::itemId(url);
    // A play link without an item id stays cancelled, but nothing is played.
    if (id.isEmpty())
        return;
    FormSupport::WaitCursor wait;
    const LinkedMovie movie = m_lookup->movieById(id);
    // OpenMovie reads CurrentMovieUrl and makes it absolute, so it has to be set before the call.
    CurrentMovieUrl = movie.flashurl;
    OpenMovie(movie.title);
}

// Detail pages and movies

void Tmainform::getshow(const QString &strshow)
{
    FormSupport::WaitCursor wait;
    const TitleDetail detail = m_lookup->detailOf(strshow);
    m_showform->setWindowTitle(strshow);
    // The player's caption changes even when the lookup finds no detail.
    if (detail.id.isEmpty())
        return;
    // A class without a site folder has no page to show.
    const QString address = SitePages::detailPage(m_siteRoot, m_lookup->classNameOf(detail.classid), detail.id);
    if (!address.isEmpty())
        WebBrowser1->Navigate(address);
}

// A title opened from a list or the tree is remembered once its page shows.
void Tmainform::showAndRemember(const QString &title)
{
    getshow(title);
    TitleList::append(sListBox1, title);
}

void Tmainform::getplay(const QString &title)
{
    FormSupport::WaitCursor wait;
    CurrentMovieUrl = m_lookup->movieOf(title);
    OpenMovie(title);
}

// The player goes on through the playlist only from a movie started there.
void Tmainform::playFromPlaylist(const QString &title)
{
    // The rollback restores the flag when this method returns, so only the getplay call below,
    // early returns included, sees m_playingFromPlaylist set.
    const QScopedValueRollback fromPlaylist(m_playingFromPlaylist, true);
    getplay(title);
}

void Tmainform::OpenMovie(const QString &title)
{
    PlayTrace::mark("looked up");
    // If the player refuses a new movie, nothing changes, not even the history.
    if (!m_showform->mayStartMovie())
        return;
    // m_treeParent holds a parent caption only during N11Click's call; other paths pass whatever
    // it holds outside that scope.
    m_routes.checkPlayable(title, m_treeParent);
    m_showform->setWindowTitle(title);
    // A relative address is made absolute against the site root; an empty result ends the open
    // here.
    CurrentMovieUrl = MovieAddress::absolute(m_siteRoot, CurrentMovieUrl);
    if (CurrentMovieUrl.isEmpty())
        return;
    // When offline, the kept store checks this address before the player's movie control is
    // replaced.
    if (m_connectivity && m_connectivity->isOffline())
        m_kept.checkStored(CurrentMovieUrl);
    // The source passed here tells the player whether to continue through the playlist after this
    // movie.
    MovieControl *movie = m_showform->replaceMovieControl(
        m_playingFromPlaylist ? Tshowform::MovieSource::Playlist : Tshowform::MovieSource::Elsewhere, title,
        CurrentMovieUrl);
    PlayTrace::mark("player made");
    movie->Play();
    TitleList::append(sListBox1, title);
    m_showform->show();
    m_showform->raise();
    m_showform->activateWindow();
    PlayTrace::mark("window shown");
    m_lookup->close();
}

// Category tree

QModelIndex Tmainform::selectedNode() const
{
    const QModelIndex node = sTreeView1->currentIndex();
    // Same rule as TitleList::selected: the current node counts only when it is also selected.
    return node.isValid() && sTreeView1->selectionModel()->isSelected(node) ? node : QModelIndex();
}

std::optional<QString> Tmainform::selectedLeaf() const
{
    const QModelIndex node = selectedNode();
    // Only a leaf gives a title; group nodes, and categories already filled with titles, give
    // none.
    if (!node.isValid() || m_categories->hasChildren(node))
        return std::nullopt;
    return m_categories->caption(node);
}

void Tmainform::sTreeView1Click()
{
    if (const QModelIndex node = selectedNode(); node.isValid())
        namelist(m_categories->caption(node));
}

// What a click and then a double-click do; a node with children, a group or the category the
// click has just filled, opens or closes instead of the double-click's detail page.
void Tmainform::sTreeView1Enter()
{
    sTreeView1Click();
    const QModelIndex node = selectedNode();
    // The click above may just have filled a leaf category, so this child test sees the new titles
    // and toggles the node rather than opening a page.
    if (node.isValid() && m_categories->hasChildren(node))
        sTreeView1->setExpanded(node, !sTreeView1->isExpanded(node));
    else
        sTreeView1DblClick();
}

void Tmainform::namelist(const QString &classname)
{
    const QModelIndex node = selectedNode();
    // A category already filled has children and is not looked up again, so repeated clicks run no
    // new lookup.
    if (!node.isValid() || m_categories->hasChildren(node))
        return;
    FormSupport::WaitCursor wait;
    m_categories->append(node, m_lookup->titlesOfClass(classname));
}

void Tmainform::sTreeView1DblClick()
{
    if (const auto title = selectedLeaf())
        getshow(*title);
}

void Tmainform::N6Click()
{
    if (const auto title = selectedLeaf())
        showAndRemember(*title);
}

void Tmainform::N11Click()
{
    if (const auto title = selectedLeaf()) {
        // The parent's caption sits in m_treeParent only while getplay runs, where OpenMovie
        // passes it to checkPlayable.
        const QScopedValueRollback parent(m_treeParent, m_categories->caption(selectedNode().parent()));
        getplay(*title);
    }
}

void Tmainform::N8Click()
{
    if (const auto title = selectedLeaf())
        TitleList::append(sListBox4, *title);
}

// Search

void Tmainform::sButton1Click()
{
    // The route check runs before the empty test, so an empty search also goes through it.
    m_routes.checkSearch();
    const QString text = sEdit1->text();
    if (text.isEmpty()) {
        sListBox3->hide();
        return;
    }
    sListBox3->titles()->clear();
    FormSupport::WaitCursor wait;
    sListBox3->titles()->setTitles(m_lookup->titlesLike(text));
    sListBox3->show();
}

void Tmainform::sEdit1Change()
{
    // Emptying the box hides the results; typing alone never runs a search.
    if (sEdit1->text().isEmpty())
        sListBox3->hide();
}

void Tmainform::sListBox3DblClick()
{
    if (const auto title = TitleList::selectedTitle(sListBox3))
        showAndRemember(*title);
}

// Playlist

void Tmainform::sSpeedButton2Click()
{
    if (const auto title = TitleList::selectedTitle(sListBox4))
        playFromPlaylist(*title);
}

void Tmainform::sSpeedButton3Click()
{
    if (const auto title = TitleList::selectedTitle(sListBox4))
        getshow(*title);
}

void Tmainform::sSpeedButton4Click()
{
    TitleList::moveUp(sListBox4);
}

void Tmainform::sSpeedButton5Click()
{
    TitleList::moveDown(sListBox4);
}

void Tmainform::sSpeedButton6Click()
{
    // The same position is reselected after the removal, so the next entry moves up under the
    // selection; removing the last entry selects nothing, because p is then past the end. With
    // nothing selected, p is -1, which remove ignores and select treats as clear.
    const int p = TitleList::selected(sListBox4);
    TitleList::remove(sListBox4, p);
    TitleList::select(sListBox4, p);
}

void Tmainform::N14Click() { sSpeedButton3Click(); }
void Tmainform::N12Click() { sSpeedButton2Click(); }

void Tmainform::N16Click()
{
    // Unlike the Delete key, this leaves nothing selected when the selected entry goes.
    TitleList::remove(sListBox4, TitleList::selected(sListBox4));
}

void Tmainform::N20Click()
{
    sListBox4->titles()->clear();
}

void Tmainform::sListBox4DblClick()
{
    if (const auto title = TitleList::selectedTitle(sListBox4))
        showAndRemember(*title);
}

// History

void Tmainform::N1Click()
{
    if (const auto title = TitleList::selectedTitle(sListBox1))
        getshow(*title);
}

void Tmainform::N18Click()
{
    if (const auto title = TitleList::selectedTitle(sListBox1))
        getplay(*title);
}

void Tmainform::N2Click()
{
    const int p = TitleList::selected(sListBox1);
    if (p < 0)
        return;
    TitleList::remove(sListBox1, p);
    TitleList::select(sListBox1, p);
}

void Tmainform::N5Click()
{
    sListBox1->titles()->clear();
}

void Tmainform::sListBox1DblClick()
{
    // A double-click in history shows the page without adding the title to history again.
    N1Click();
}
