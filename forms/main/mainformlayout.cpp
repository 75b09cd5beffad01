// The main window's fixed layout: every control with its name, place, size,
// caption and font.
#include "tmainform.h"

#include "core/titletreemodel.h"
#include "forms/main/titlelistview.h"
#include "forms/player/tshowform.h"
#include "platform/browsercontrol.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using FormSupport::applicationIcon;
using FormSupport::named;
using FormSupport::panel;
using FormSupport::tahoma;

namespace {

QBoxLayout *tight(QBoxLayout *layout, int margin = 0)
{
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

TitleListView *titleList(QWidget *parent, const char *name, int fontPixels, const QString &label,
                         const QString &keys)
{
    auto *list = named(new TitleListView(parent), name);
    list->setAccessibleName(label);
    list->setAccessibleDescription(keys);
    list->setFont(tahoma(fontPixels));
    list->setFrameShape(QFrame::NoFrame);
    list->setProperty("skinSection", QStringLiteral("EDIT"));
    return list;
}

} // namespace

QString Tmainform::windowCaption()
{
    return tr("Zirrabee儿歌大全  V2.5.6 家庭欢乐版           Zirrabee儿歌网荣誉出品(www.zirrabee.cn)");
}

void Tmainform::buildLayout()
{
    setObjectName(QStringLiteral("mainform"));
    setWindowTitle(windowCaption());
    setWindowIcon(applicationIcon());
    setFont(tahoma(11));
    resize(1223, 774);

    auto *root = tight(new QVBoxLayout(this));
    auto *upper = tight(new QHBoxLayout);
    root->addLayout(upper, 1);
    buildBrowserArea(upper);
    buildListPanel(upper);
    buildBottomBar(root);
    buildMenus();
    buildTree();
    buildTabChain();
}

// The browser, then the list panel from top to bottom, then the bottom bar from left to right.
void Tmainform::buildTabChain()
{
    const auto button = [](const QWidget *bar, const char *name) { return FormSupport::barButton(bar, name); };
    FormSupport::tabChain({WebBrowser1->widget(), sPageControl1, sEdit1, sButton1, sListBox3, sTreeView1,
                           button(sPanel7, "sSpeedButton2"), button(sPanel7, "sSpeedButton5"),
                           button(sPanel7, "sSpeedButton4"), button(sPanel7, "sSpeedButton3"),
                           button(sPanel7, "sSpeedButton6"), sListBox4, sListBox1, button(sPanel5, "sSpeedButton1"),
                           button(sPanel5, "parentsButton"), sButton7, sButton8, button(sPanel9, "sButton9"),
                           button(sPanel8, "sButton11"), button(sPanel8, "sButton3"), button(sPanel8, "sButton5"),
                           button(sPanel8, "sButton6"), sButton10, sButton2});
}

// Takes whatever the list panel and the bottom bar leave.
void Tmainform::buildBrowserArea(QBoxLayout *upper)
{
    sPanel3 = panel(this, "sPanel3");
    upper->addWidget(sPanel3, 1);
    sPageControl2 = named(new QTabWidget(sPanel3), "sPageControl2");
    tight(new QVBoxLayout(sPanel3), 1)->addWidget(sPageControl2);
    sTabSheet4 = named(new QWidget, "sTabSheet4");
    sPageControl2->addTab(sTabSheet4, tr("浏览"));
    // Its one tab has nothing for the keyboard. In the Tab chain, its bar took the focus from
    // every Tab out of the page and gave it back, so the lists could not be reached forwards.
    sPageControl2->tabBar()->setFocusPolicy(Qt::NoFocus);
    QWidget *view = WebBrowser1->widget();
    view->setObjectName(QStringLiteral("WebBrowser1"));
    tight(new QVBoxLayout(sTabSheet4))->addWidget(view);
    // A tab lays out its page only once it is shown, so a view shown with the
    // window would first get a default size and then its own, and every size
    // costs the engine a new frame buffer and the page a layout. Hidden, it
    // keeps its place and is shown, at its size, with the window (showEvent).
    QSizePolicy policy = view->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    view->setSizePolicy(policy);
    view->hide();
}

// The right-hand list panel, 228 wide whatever the window's size.
void Tmainform::buildListPanel(QBoxLayout *upper)
{
    sPanel1 = panel(this, "sPanel1");
    sPanel1->setFixedWidth(228);
    upper->addWidget(sPanel1);
    sPageControl1 = named(new QTabWidget(sPanel1), "sPageControl1");
    sPageControl1->setFont(tahoma(14));
    sPageControl1->setDocumentMode(true);
    tight(new QVBoxLayout(sPanel1), 1)->addWidget(sPageControl1);

    // The pop-up receiver lies outside the panel and is never shown.
    QWidget *receiver = WebBrowser3->widget();
    receiver->setObjectName(QStringLiteral("WebBrowser3"));
    receiver->setParent(sPanel1);
    receiver->setGeometry(-300, 187, 76, 38);
    receiver->hide();

    sTabSheet1 = named(new QWidget, "sTabSheet1");
    sTabSheet3 = named(new QWidget, "sTabSheet3");
    sTabSheet2 = named(new QWidget, "sTabSheet2");
    sPageControl1->addTab(sTabSheet1, tr("在线资源"));
    sPageControl1->addTab(sTabSheet3, tr("播放列表"));
    sPageControl1->addTab(sTabSheet2, tr("已播列表"));
    sPageControl1->setTabToolTip(0, tr("节目分类和查找"));
    sPageControl1->setTabToolTip(1, tr("自己排的播放列表"));
    sPageControl1->setTabToolTip(2, tr("看过的节目"));
    buildOnlineTab();
    buildPlaylistTab();

    // "已播列表": the history.
    sListBox1 = titleList(sTabSheet2, "sListBox1", 16, tr("已播列表"),
                          tr("回车键播放，菜单键打开命令，Delete 键删除"));
    tight(new QVBoxLayout(sTabSheet2))->addWidget(sListBox1);
}

// "在线资源": the search bar above the tree, the results lying over the tree.
void Tmainform::buildOnlineTab()
{
    auto *onlineLayout = tight(new QVBoxLayout(sTabSheet1));
    sPanel4 = panel(sTabSheet1, "sPanel4");
    sPanel4->setFixedHeight(41);
    onlineLayout->addWidget(sPanel4);
    sEdit1 = named(new QLineEdit(sPanel4), "sEdit1");
    sEdit1->setGeometry(8, 8, 146, 21);
    sEdit1->setFont(tahoma(11));
    sEdit1->setProperty("skinSection", QStringLiteral("EDIT"));
    sEdit1->setAccessibleName(tr("查找节目"));
    sEdit1->setAccessibleDescription(tr("输入节目的名字，按回车键查找；% 代表任意几个字"));
    sButton1 = FormSupport::makeButton(sPanel4, FormSupport::ButtonKind::Push, "sButton1", tr("查询"), {156, 6, 58, 25}, false);
    sButton1->setToolTip(tr("按名字查找节目"));

    auto *treeArea = new QWidget(sTabSheet1);
    auto *treeLayout = new QGridLayout(treeArea);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    onlineLayout->addWidget(treeArea, 1);
    sTreeView1 = named(new QTreeView(treeArea), "sTreeView1");
    m_categories = new TitleTreeModel(sTreeView1);
    sTreeView1->setModel(m_categories);
    sTreeView1->setHeaderHidden(true);
    // One line of one font per node: a filled category's rows are not measured one by one.
    sTreeView1->setUniformRowHeights(true);
    sTreeView1->setIndentation(33);
    sTreeView1->setFont(tahoma(11));
    sTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sTreeView1->setFrameShape(QFrame::NoFrame);
    sTreeView1->setProperty("skinSection", QStringLiteral("EDIT"));
    sTreeView1->setAccessibleName(tr("节目分类"));
    sTreeView1->setAccessibleDescription(tr("回车键打开分类，或者显示节目的详情；菜单键打开命令"));
    sListBox3 = titleList(treeArea, "sListBox3", 14, tr("查找结果"), tr("回车键显示节目的详情"));
    treeLayout->addWidget(sTreeView1, 0, 0);
    treeLayout->addWidget(sListBox3, 0, 0);
    sListBox3->raise();
    sListBox3->hide();
}

// "播放列表": the speed buttons above the playlist.
void Tmainform::buildPlaylistTab()
{
    auto *playlistLayout = tight(new QVBoxLayout(sTabSheet3));
    sPanel7 = panel(sTabSheet3, "sPanel7");
    sPanel7->setFixedHeight(41);
    playlistLayout->addWidget(sPanel7);
    FormSupport::buildButtons(this, playlistBar(), sPanel7);
    sListBox4 = titleList(sTabSheet3, "sListBox4", 14, tr("播放列表"),
                          tr("回车键播放，菜单键打开命令，Delete 键删除，Ctrl+向上键和 Ctrl+向下键移动"));
    playlistLayout->addWidget(sListBox4, 1);
}

// The bottom bar, 38 high whatever the window's size: the list toggle at the
// right end, the about and lock buttons, the offline mark and the hint at the
// left, the browser and site buttons right-aligned beside the toggle.
void Tmainform::buildBottomBar(QBoxLayout *root)
{
    sPanel2 = panel(this, "sPanel2");
    sPanel2->setFixedHeight(38);
    root->addWidget(sPanel2);
    auto *barLayout = tight(new QHBoxLayout(sPanel2), 1);

    sPanel5 = panel(sPanel2, "sPanel5");
    barLayout->addWidget(sPanel5, 1);
    sPanel6 = panel(sPanel2, "sPanel6");
    sPanel6->setFixedWidth(226);
    barLayout->addWidget(sPanel6);

    auto *toggleLayout = tight(new QHBoxLayout(sPanel6));
    toggleLayout->addStretch(1);
    FormSupport::buildButtons(this, bottomBar(), sPanel6);
    sButton2->setFixedSize(75, 36);
    toggleLayout->addWidget(sButton2);

    FormSupport::buildButtons(this, bottomBar(), sPanel5);
    sLabel3 = named(new QLabel(tr("点击网页,也可以直接播放"), sPanel5), "sLabel3");
    sLabel3->setFont(tahoma(11));
    sLabel3->move(410, 11);
    sLabel3->adjustSize();
    // In the free room after the lock button, hidden until the catalogue or the site fails to
    // answer (attachConnectivity).
    offlineLabel = named(new QLabel(tr("离线"), sPanel5), "offlineLabel");
    offlineLabel->setFont(tahoma(11));
    offlineLabel->setToolTip(tr("现在连不上网站，打开过的节目和分类照样可以播放"));
    offlineLabel->move(93, 9);
    offlineLabel->hide();

    auto *siteLayout = tight(new QHBoxLayout(sPanel5));
    siteLayout->addStretch(1);
    sPanel9 = panel(sPanel5, "sPanel9");
    sPanel9->setFixedSize(135, 36);
    siteLayout->addWidget(sPanel9);
    sPanel8 = panel(sPanel5, "sPanel8");
    sPanel8->setFixedSize(278, 36);
    siteLayout->addWidget(sPanel8);
    FormSupport::buildButtons(this, bottomBar(), sPanel9);
    FormSupport::buildButtons(this, bottomBar(), sPanel8);
}

void Tmainform::buildMenus()
{
    FormSupport::buildMenus(this, menus());
    static_cast<QToolButton *>(sButton10)->setMenu(PopupMenu6);
    for (QWidget *list : {static_cast<QWidget *>(sTreeView1), static_cast<QWidget *>(sListBox4), static_cast<QWidget *>(sListBox1)})
        list->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Only the approved categories, built again when they change.
void Tmainform::buildTree()
{
    const std::optional<QList<CategoryTree::Group>> groups = m_routes.changedTree();
    if (!groups)
        return;
    m_categories->clear();
    for (const CategoryTree::Group &group : *groups) {
        m_categories->append({}, {group.caption});
        m_categories->append(m_categories->index(m_categories->rowCount() - 1, 0), group.categories);
    }
}

void Tmainform::setIcons()
{
    const ImageList &images = m_showform->sAlphaImageList1();
    FormSupport::setPictures(this, playlistBar(), images);
    FormSupport::setPictures(this, bottomBar(), images);
}
