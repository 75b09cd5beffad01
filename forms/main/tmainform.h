#pragma once

#include "core/historystore.h"
#include "forms/main/familyroutes.h"
#include "forms/main/keptmarks.h"
#include "forms/formsupport.h"

#include <QWidget>

#include <memory>
#include <optional>

class BrowserControl;
class Connectivity;
class FamilyControls;
class ParentPin;
class PlaylistBox;
class QUrl;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QModelIndex;
class QTreeView;
class TitleListView;
class TitleLookup;
class MovieStore;
class TitleTreeModel;
class Tshowform;

// The main window: the site in the browser on the left, the title lists on
// the right, the site buttons along the bottom.
class Tmainform : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of the lookup and both browsers: WebBrowser1 shows the
    // site, WebBrowser3 receives pop-ups and is never seen.
    Tmainform(std::unique_ptr<TitleLookup> lookup, const QString &siteRoot,
              BrowserControl *webBrowser1, BrowserControl *webBrowser3,
              const QString &historyFolder, QWidget *parent = nullptr);
    ~Tmainform() override;

    // The player window is made after this one; its image list gives the
    // icon buttons their pictures, and it steps through this window's playlist.
    void attachPlayer(Tshowform *player);
    // The family's controls and the parents' PIN; both outlive the window. A window without
    // them plays everything.
    void attachFamily(FamilyControls &family, ParentPin &pin);
    // Whether the catalogue and the site answer; it outlives the window. The bottom bar says
    // "离线" while they do not.
    void attachConnectivity(Connectivity &connectivity);
    // The movies kept on this machine; it outlives the window. Attached after the player, whose
    // image list has the mark. Marks nothing until refreshKeptMarks().
    void attachMovieStore(MovieStore &store);
    // Marks the kept titles in the playlist and the history: once the store is open.
    void refreshKeptMarks();

    static QString windowCaption();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    using Button = FormSupport::Button<Tmainform>;
    using Menu = FormSupport::Menu<Tmainform>;
    using MenuItem = FormSupport::MenuItem<Tmainform>;
    static FormSupport::Table<Menu> menus();
    static FormSupport::Table<Button> bottomBar();
    static FormSupport::Table<Button> playlistBar();

    void buildLayout();
    void buildBrowserArea(QBoxLayout *upper);
    void buildListPanel(QBoxLayout *upper);
    void buildOnlineTab();
    void buildPlaylistTab();
    void buildBottomBar(QBoxLayout *root);
    void buildMenus();
    void buildTree();
    void buildTabChain();
    void connectEvents();
    void setIcons();

    void FormCreate();
    void FormShow();
    void FormClose();

    // List panel and bottom bar.
    void sButton2Click();
    void sButton11Click();
    void sButton3Click();
    void sButton5Click();
    void sButton6Click();
    void sButton10Click();
    void N26Click();
    void N27Click();
    void N28Click();
    void N29Click();
    void N30Click();
    void sSpeedButton1Click();
    void sButton7Click();
    void sButton8Click();
    void sButton9Click();
    // Ctrl+Shift+P and the lock button: the PIN, then the parents' window.
    void openParents();

    // Browser events.
    void WebBrowser1BeforeNavigate2(const QString &url, bool *cancel);
    void WebBrowser1NewWindow2(BrowserControl **ppDisp);
    void showformLinkOpened(const QUrl &url);
    void WebBrowser1CommandStateChange(int command, bool enable);
    void WebBrowser3BeforeNavigate2(const QString &url, bool *cancel);
    void WebBrowser1OfflinePlaylistWanted();

    // The family's controls changed what is in force.
    void familyChanged();

    // Category tree.
    void sTreeView1Click();
    void sTreeView1DblClick();
    // Enter on the tree.
    void sTreeView1Enter();
    void namelist(const QString &classname);
    void N6Click();
    void N11Click();
    void N8Click();

    // Search.
    void sButton1Click();
    void sEdit1Change();
    void sListBox3DblClick();

    // Playlist.
    void sSpeedButton2Click();
    void sSpeedButton3Click();
    void sSpeedButton4Click();
    void sSpeedButton5Click();
    void sSpeedButton6Click();
    void N14Click();
    void N12Click();
    void N16Click();
    void N20Click();
    void sListBox4DblClick();

    // History.
    void N1Click();
    void N18Click();
    void N2Click();
    void N5Click();
    void sListBox1DblClick();

    // Kept on this machine, from the playlist's and the history's menus.
    void keepHistoryTitle();
    void forgetHistoryTitle();
    void keepPlaylistTitle();
    void forgetPlaylistTitle();

    void getshow(const QString &strshow);
    void getplay(const QString &title);
    void playFromPlaylist(const QString &title);
    void OpenMovie(const QString &title);
    void showAndRemember(const QString &title);
    QModelIndex selectedNode() const;
    // The selected title of the tree: a node without children.
    std::optional<QString> selectedLeaf() const;
    void navigateSite(const QString &relative);
    void releaseBrowser(BrowserControl *&browser);

    QString m_siteRoot;
    // The movie address of the latest lookup, made absolute by OpenMovie.
    QString CurrentMovieUrl;
    HistoryStore m_history;
    // Set by the first show, which loads the history.
    bool m_shown = false;
    std::unique_ptr<TitleLookup> m_lookup;
    FamilyRoutes m_routes;
    KeptMarks m_kept;
    BrowserControl *WebBrowser1 = nullptr;
    BrowserControl *WebBrowser3 = nullptr;
    Tshowform *m_showform = nullptr;
    FamilyControls *m_family = nullptr;
    Connectivity *m_connectivity = nullptr;
    ParentPin *m_pin = nullptr;
    std::unique_ptr<PlaylistBox> m_playlist;
    // Set while a playlist entry is being played.
    bool m_playingFromPlaylist = false;
    // Set while a title of the tree is being played: the caption of the node above it.
    QString m_treeParent;

    // Right-hand list panel.
    QWidget *sPanel1 = nullptr;
    QTabWidget *sPageControl1 = nullptr;
    QWidget *sTabSheet1 = nullptr;
    QWidget *sTabSheet3 = nullptr;
    QWidget *sTabSheet2 = nullptr;
    QWidget *sPanel4 = nullptr;
    QLineEdit *sEdit1 = nullptr;
    QAbstractButton *sButton1 = nullptr;
    QTreeView *sTreeView1 = nullptr;
    TitleTreeModel *m_categories = nullptr;
    TitleListView *sListBox3 = nullptr;
    QWidget *sPanel7 = nullptr;
    TitleListView *sListBox4 = nullptr;
    TitleListView *sListBox1 = nullptr;

    // Bottom bar.
    QWidget *sPanel2 = nullptr;
    QWidget *sPanel6 = nullptr;
    QAbstractButton *sButton2 = nullptr;
    QWidget *sPanel5 = nullptr;
    QLabel *sLabel3 = nullptr;
    QWidget *sPanel9 = nullptr;
    QAbstractButton *sButton7 = nullptr;
    QAbstractButton *sButton8 = nullptr;
    QWidget *sPanel8 = nullptr;
    QAbstractButton *sButton10 = nullptr;
    QLabel *offlineLabel = nullptr;

    // Browser area.
    QWidget *sPanel3 = nullptr;
    QTabWidget *sPageControl2 = nullptr;
    QWidget *sTabSheet4 = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QMenu *PopupMenu6 = nullptr;
};
