// The main window's menus and button bars, each declared once: the layout
// builds them from these rows and connectEvents wires the same rows.
#include "tmainform.h"

using FormSupport::ButtonKind;

// Each menu row is an object name, a caption and a handler; each menu is a name, the member that
// receives the built QMenu and its rows. The arrays are static, so they outlive the call whatever
// the returned Table keeps of them.
FormSupport::Table<Tmainform::Menu> Tmainform::menus()
{
    // Rows with a name alone carry no caption and no handler and sit between the commands. The
    // keep and forget rows come as a pair, matching the two actions KeptMarks::prepare shows one
    // of.
    static const MenuItem history[] = {
        {"N1", QT_TR_NOOP("显示详情"), &Tmainform::N1Click},
        {"N19"},
        {"N18", QT_TR_NOOP("直接播放"), &Tmainform::N18Click},
        {"N4"},
        {"N2", QT_TR_NOOP("删除"), &Tmainform::N2Click},
        {"N3"},
        {"N5", QT_TR_NOOP("清空"), &Tmainform::N5Click},
        {"historyKeepLine"},
        {"keepHistoryTitle", QT_TR_NOOP("保存到本机"), &Tmainform::keepHistoryTitle},
        {"forgetHistoryTitle", QT_TR_NOOP("不再保存"), &Tmainform::forgetHistoryTitle},
    };
    // The tree's menu has no delete, clear, keep or forget rows, and ends on a name-only row.
    static const MenuItem tree[] = {
        {"N6", QT_TR_NOOP("显示详情"), &Tmainform::N6Click},
        {"N10"},
        {"N11", QT_TR_NOOP("直接播放"), &Tmainform::N11Click},
        {"N7"},
        {"N8", QT_TR_NOOP("加入播放列表"), &Tmainform::N8Click},
        {"N9"},
    };
    // The same rows as the history's menu, under their own names and handlers.
    static const MenuItem playlist[] = {
        {"N14", QT_TR_NOOP("显示详情"), &Tmainform::N14Click},
        {"N13"},
        {"N12", QT_TR_NOOP("直接播放"), &Tmainform::N12Click},
        {"N15"},
        {"N16", QT_TR_NOOP("删除"), &Tmainform::N16Click},
        {"N17"},
        {"N20", QT_TR_NOOP("清空"), &Tmainform::N20Click},
        {"playlistKeepLine"},
        {"keepPlaylistTitle", QT_TR_NOOP("保存到本机"), &Tmainform::keepPlaylistTitle},
        {"forgetPlaylistTitle", QT_TR_NOOP("不再保存"), &Tmainform::forgetPlaylistTitle},
    };
    // Only command rows here; buildMenus hangs this menu on sButton10 through PopupMenu6.
    static const MenuItem talentShow[] = {
        {"N26", QT_TR_NOOP("舞蹈"), &Tmainform::N26Click},
        {"N27", QT_TR_NOOP("声乐"), &Tmainform::N27Click},
        {"N28", QT_TR_NOOP("乐器"), &Tmainform::N28Click},
        {"N29", QT_TR_NOOP("绘画"), &Tmainform::N29Click},
        {"N30", QT_TR_NOOP("运动"), &Tmainform::N30Click},
    };
    // buildMenus reads PopupMenu6 right after FormSupport::buildMenus, so that member must be
    // filled by then.
    static const Menu menus[] = {
        {"PopupMenu1", &Tmainform::PopupMenu1, history},
        {"PopupMenu2", &Tmainform::PopupMenu2, tree},
        {"PopupMenu3", &Tmainform::PopupMenu3, playlist},
        {"PopupMenu6", &Tmainform::PopupMenu6, talentShow},
    };
    // QT_TR_NOOP only marks the captions for extraction; they are translated where the rows are
    // built.
    return menus;
}

// Pictures are indexes in the player's image list.
FormSupport::Table<Tmainform::Button> Tmainform::bottomBar()
{
    // Fields per row: parent panel, kind, object name, caption (null for picture buttons),
    // geometry, picture index (-1 for none), two texts whose first is given only when the caption
    // is null, handler, and optionally the member that keeps the widget. buildBottomBar passes
    // this whole table once for each of sPanel6, sPanel5, sPanel9 and sPanel8. sButton2 must keep
    // its member, since its size is set right after its panel is built; sButton10 needs it for its
    // menu.
    static const Button buttons[] = {
        {&Tmainform::sPanel6, ButtonKind::Push, "sButton2", QT_TR_NOOP("关闭列表"), {151, 0, 75, 36}, -1, {nullptr, QT_TR_NOOP("隐藏或显示右边的节目列表")}, &Tmainform::sButton2Click, &Tmainform::sButton2},
        {&Tmainform::sPanel5, ButtonKind::Speed, "sSpeedButton1", nullptr, {19, 3, 30, 30}, 12, {QT_TR_NOOP("关于我们"), QT_TR_NOOP("打开网站的“关于我们”页")}, &Tmainform::sSpeedButton1Click},
        {&Tmainform::sPanel5, ButtonKind::Speed, "parentsButton", nullptr, {55, 3, 30, 30}, 24, {QT_TR_NOOP("家长设置"), QT_TR_NOOP("家长设置")}, &Tmainform::openParents},
        {&Tmainform::sPanel9, ButtonKind::Push, "sButton7", nullptr, {3, 0, 42, 36}, 19, {QT_TR_NOOP("后退"), QT_TR_NOOP("回到上一页")}, &Tmainform::sButton7Click, &Tmainform::sButton7},
        {&Tmainform::sPanel9, ButtonKind::Push, "sButton8", nullptr, {47, 0, 42, 36}, 20, {QT_TR_NOOP("前进"), QT_TR_NOOP("去下一页")}, &Tmainform::sButton8Click, &Tmainform::sButton8},
        {&Tmainform::sPanel9, ButtonKind::Push, "sButton9", nullptr, {90, 0, 42, 36}, 18, {QT_TR_NOOP("刷新"), QT_TR_NOOP("重新载入这一页")}, &Tmainform::sButton9Click},
        {&Tmainform::sPanel8, ButtonKind::Push, "sButton11", QT_TR_NOOP("首页"), {3, 0, 42, 36}, -1, {nullptr, QT_TR_NOOP("打开网站的首页")}, &Tmainform::sButton11Click},
        {&Tmainform::sPanel8, ButtonKind::Push, "sButton3", QT_TR_NOOP("最新"), {46, 0, 42, 36}, -1, {nullptr, QT_TR_NOOP("最新的节目")}, &Tmainform::sButton3Click},
        {&Tmainform::sPanel8, ButtonKind::Push, "sButton5", QT_TR_NOOP("热门"), {89, 0, 42, 36}, -1, {nullptr, QT_TR_NOOP("最热门的节目")}, &Tmainform::sButton5Click},
        {&Tmainform::sPanel8, ButtonKind::Push, "sButton6", QT_TR_NOOP("推荐"), {132, 0, 42, 36}, -1, {nullptr, QT_TR_NOOP("推荐的节目")}, &Tmainform::sButton6Click},
        {&Tmainform::sPanel8, ButtonKind::MenuButton, "sButton10", QT_TR_NOOP("才艺展示"), {175, 0, 101, 36}, -1, {nullptr, QT_TR_NOOP("小朋友的才艺展示；向下键打开它的分类")}, &Tmainform::sButton10Click, &Tmainform::sButton10},
    };
    // Rows run panel by panel, in the bar's order from left to right within each panel.
    return buttons;
}

// The playlist's speed buttons, built on sPanel7 by buildPlaylistTab.
FormSupport::Table<Tmainform::Button> Tmainform::playlistBar()
{
    // The buttons stand 36 apart from x 16 to 160. None keeps a member, so the Tab chain finds
    // each one by name, in this same order. The hints name the keys ListKeys gives the playlist.
    static const Button buttons[] = {
        {&Tmainform::sPanel7, ButtonKind::Speed, "sSpeedButton2", nullptr, {16, 6, 30, 29}, 17, {QT_TR_NOOP("播放"), QT_TR_NOOP("播放选中的节目（回车键）")}, &Tmainform::sSpeedButton2Click},
        {&Tmainform::sPanel7, ButtonKind::Speed, "sSpeedButton5", nullptr, {52, 6, 30, 29}, 15, {QT_TR_NOOP("下移"), QT_TR_NOOP("把选中的节目往下移（Ctrl+向下键）")}, &Tmainform::sSpeedButton5Click},
        {&Tmainform::sPanel7, ButtonKind::Speed, "sSpeedButton4", nullptr, {88, 6, 30, 29}, 14, {QT_TR_NOOP("上移"), QT_TR_NOOP("把选中的节目往上移（Ctrl+向上键）")}, &Tmainform::sSpeedButton4Click},
        {&Tmainform::sPanel7, ButtonKind::Speed, "sSpeedButton3", nullptr, {124, 6, 30, 29}, 16, {QT_TR_NOOP("显示详情"), QT_TR_NOOP("显示选中节目的详情页")}, &Tmainform::sSpeedButton3Click},
        {&Tmainform::sPanel7, ButtonKind::Speed, "sSpeedButton6", nullptr, {160, 6, 30, 29}, 13, {QT_TR_NOOP("删除"), QT_TR_NOOP("从播放列表删除选中的节目（Delete 键）")}, &Tmainform::sSpeedButton6Click},
    };
    // Pictures are indexes in the player's image list, as in bottomBar.
    return buttons;
}
